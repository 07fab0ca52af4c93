#include "windows/deck_ui.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_source.h"
#include "cdaudio/pcm_player.h"
#include "deck/deck_signal.h"
#include "windows/deck_plot.h"
#include "windows/levels_ui.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

constexpr int TickMs = 100;
// How often the recording is searched for the signal's marker while it is not found.
constexpr std::int64_t LocateEveryFrames = 2 * cdaudio::RecordRate;
// Until the marker is found only the last stretch of what is heard is kept, so that a
// long wait does not fill the memory; the marker lies wholly in it at some search.
constexpr std::int64_t KeptWaitingFrames = 30 * cdaudio::RecordRate;
constexpr std::int64_t MostWaitingFrames = 60 * cdaudio::RecordRate;
// Heard on past the signal's end, for the deck's own delay and a speed a little slow.
constexpr std::int64_t TailFrames = cdaudio::RecordRate;
constexpr int ReadingLines = 9;

const QLocale& spanish() {
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

QString number(double value, int decimals, bool sign = false) {
    QString digits = spanish().toString(std::abs(value), 'f', decimals);
    if (spanish().toDouble(digits) == 0.0) return digits;
    if (value < 0) return QStringLiteral("−") + digits;
    return sign ? QStringLiteral("+") + digits : digits;
}

QString clockText(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::max(0.0, seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// The signal as a disc of one audio track at the start of its program area, in whole
// sectors (the last one padded with silence).
class SignalDisc final : public cdaudio::DiscSource {
  public:
    explicit SignalDisc(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {
        const std::size_t perSector = 2 * cdaudio::FramesPerSector;
        sectors_ = static_cast<std::int32_t>((samples_.size() + perSector - 1) / perSector);
        samples_.resize(static_cast<std::size_t>(sectors_) * perSector, 0);
    }
    QString name() const override { return QStringLiteral("Señal de prueba de la pletina"); }
    std::vector<cdaudio::TrackInfo> tableOfContents() override { return {{0, sectors_, true}}; }
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override {
        if (firstSector < 0 || sectorCount < 0 || firstSector + sectorCount > sectors_) {
            if (error != nullptr) *error = QStringLiteral("Fuera de la señal de prueba.");
            return false;
        }
        const std::size_t perSector = 2 * cdaudio::FramesPerSector;
        std::memcpy(out, samples_.data() + static_cast<std::size_t>(firstSector) * perSector,
                    static_cast<std::size_t>(sectorCount) * perSector * sizeof(std::int16_t));
        return true;
    }
    bool readsInterleaveFreely() const override { return true; }

  private:
    std::vector<std::int16_t> samples_;
    std::int32_t sectors_ = 0;
};

QString figuresText(const deck::Figures& f) {
    const QString speed = number(f.speedPercent, 2, true);
    const QString speedWord = speed.startsWith(QLatin1Char('+'))      ? QStringLiteral(" (rápida)")
                              : speed.startsWith(QStringLiteral("−")) ? QStringLiteral(" (lenta)")
                                                                      : QString();
    const QStringList rows = {
        QStringLiteral("<tr><td>Velocidad:</td><td>%1 %%2</td></tr>").arg(speed, speedWord),
        QStringLiteral("<tr><td>Lloro y fluctuación, ponderados:</td><td>%1 %</td></tr>")
            .arg(number(f.flutterWeightedPercent, 3)),
        QStringLiteral("<tr><td>Lloro y fluctuación, sin ponderar:</td><td>%1 %</td></tr>")
            .arg(number(f.flutterUnweightedPercent, 3)),
        QStringLiteral("<tr><td>Nivel a 400 Hz:</td><td>%1 dB</td></tr>")
            .arg(number(f.levelDb, 1, true)),
        QStringLiteral("<tr><td>Azimut (fase a 10 kHz):</td><td>%1°</td></tr>")
            .arg(number(f.azimuthDegrees, 0, true)),
        QStringLiteral("<tr><td>Ruido (ponderado A):</td><td>%1 dB</td></tr>")
            .arg(number(f.noiseDb, 1, true)),
    };
    return QStringLiteral("<table cellspacing=\"2\">%1</table>").arg(rows.join(QString()));
}

}  // namespace

void wireDeck(MainWindow& window, Subsystems& subsystems) {
    subsystems.deck = std::make_unique<DeckUi>();
    DeckUi& ui = *subsystems.deck;
    cdaudio::CdDevice& device = window.context().cd;
    ui.player = [&device]() -> cdaudio::PcmPlayer* {
        auto* audio = dynamic_cast<cdaudio::CdAudioDevice*>(&device);
        return audio == nullptr ? nullptr : &audio->player();
    };
    PlanGrid& grid = window.grid();
    ui.comprobar = new QAction(QStringLiteral("Comprobar la pletina…"), &grid);
    ui.comprobar->setObjectName(QStringLiteral("ComprobarPletina"));
    ui.comprobar->setToolTip(
        QStringLiteral("Graba una señal de prueba en la cinta y mide cómo la devuelve la pletina"));
    grid.addAction(ui.comprobar);
    QObject::connect(&grid, &QWidget::customContextMenuRequested, &window,
                     [&window, &ui] { ui.comprobar->setEnabled(levelsFree(window)); });
    QObject::connect(ui.comprobar, &QAction::triggered, &window, [&window, &ui] {
        if (!levelsFree(window)) return;
        DeckDialog dialog(ui.player ? ui.player() : nullptr, ui.openRecorder,
                          window.context().boxes, &window);
        dialog.exec();
    });
}

void setDeckRecorder(MainWindow& window, DeckRecorderOpener open) {
    if (window.subsystems().deck) window.subsystems().deck->openRecorder = std::move(open);
}

DeckDialog::DeckDialog(cdaudio::PcmPlayer* player, DeckRecorderOpener open,
                       forms::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      player_(player),
      open_(std::move(open)),
      boxes_(boxes),
      signalFrames_(deck::layout().frames) {
    setWindowTitle(QStringLiteral("Comprobar la pletina"));
    setObjectName(QStringLiteral("ComprobarLaPletina"));
    // Nothing else may start meanwhile, a recording of songs least.
    setWindowModality(Qt::ApplicationModal);
    const QString length = clockText(static_cast<double>(signalFrames_) / cdaudio::SampleRate);

    auto* recordBox = new QGroupBox(QStringLiteral("1. Grabar la señal en la cinta"), this);
    auto* recordText = new QLabel(
        QStringLiteral("Pon en la pletina una cinta en blanco, ajusta el nivel con el tono de "
                       "referencia y ponla a grabar. Luego pulsa «Grabar la señal de prueba»: "
                       "suena %1 por la salida de sonido elegida.")
            .arg(length),
        recordBox);
    recordText->setWordWrap(true);
    record_ = new QPushButton(QStringLiteral("&Grabar la señal de prueba"), recordBox);
    record_->setObjectName(QStringLiteral("GrabarSenal"));
    recordStatus_ = new QLabel(recordBox);
    recordStatus_->setObjectName(QStringLiteral("EstadoGrabacion"));
    recordStatus_->setWordWrap(true);
    recordProgress_ = new QProgressBar(recordBox);
    recordProgress_->setObjectName(QStringLiteral("ProgresoGrabacion"));
    recordProgress_->setAccessibleName(QStringLiteral("Señal de prueba sonada"));
    recordProgress_->setRange(0, 1000);
    recordProgress_->setValue(0);
    recordProgress_->setTextVisible(false);
    auto* recordLayout = new QVBoxLayout(recordBox);
    recordLayout->addWidget(recordText);
    recordLayout->addWidget(record_, 0, Qt::AlignLeft);
    recordLayout->addWidget(recordProgress_);
    recordLayout->addWidget(recordStatus_);
    recordLayout->addStretch(1);

    auto* listenBox = new QGroupBox(QStringLiteral("2. Analizar lo que devuelve la cinta"), this);
    auto* listenText = new QLabel(
        QStringLiteral("Rebobina la cinta, une la salida de la pletina a la entrada de sonido "
                       "elegida en la ventana «Unidad de CD», pulsa «Analizar la reproducción» "
                       "y reproduce la cinta."),
        listenBox);
    listenText->setWordWrap(true);
    listen_ = new QPushButton(QStringLiteral("&Analizar la reproducción"), listenBox);
    listen_->setObjectName(QStringLiteral("AnalizarReproduccion"));
    stop_ = new QPushButton(QStringLiteral("&Detener"), listenBox);
    stop_->setObjectName(QStringLiteral("Detener"));
    stop_->setToolTip(QStringLiteral("Deja de escuchar y analiza lo escuchado hasta ahora"));
    listenStatus_ = new QLabel(listenBox);
    listenStatus_->setObjectName(QStringLiteral("EstadoAnalisis"));
    listenStatus_->setWordWrap(true);
    listenProgress_ = new QProgressBar(listenBox);
    listenProgress_->setObjectName(QStringLiteral("ProgresoAnalisis"));
    listenProgress_->setAccessibleName(QStringLiteral("Señal de prueba escuchada"));
    listenProgress_->setRange(0, 1000);
    listenProgress_->setValue(0);
    listenProgress_->setTextVisible(false);
    auto* listenButtons = new QHBoxLayout;
    listenButtons->addWidget(listen_);
    listenButtons->addWidget(stop_);
    listenButtons->addStretch(1);
    auto* listenLayout = new QVBoxLayout(listenBox);
    listenLayout->addWidget(listenText);
    listenLayout->addLayout(listenButtons);
    listenLayout->addWidget(listenProgress_);
    listenLayout->addWidget(listenStatus_);
    listenLayout->addStretch(1);

    auto* resultBox = new QGroupBox(QStringLiteral("Resultado"), this);
    figures_ = new QLabel(resultBox);
    figures_->setObjectName(QStringLiteral("Cifras"));
    figures_->setTextFormat(Qt::RichText);
    figures_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    readings_ = new QLabel(
        QStringLiteral("Aquí aparecen las cifras de la pletina al terminar el análisis."),
        resultBox);
    readings_->setObjectName(QStringLiteral("Lecturas"));
    readings_->setWordWrap(true);
    readings_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    plot_ = new ResponsePlot(resultBox);
    // The figures beside the plot, and the readings below both, across the whole box.
    auto* figuresAndPlot = new QHBoxLayout;
    figuresAndPlot->addWidget(figures_, 2);
    figuresAndPlot->addWidget(plot_, 3);
    auto* resultLayout = new QVBoxLayout(resultBox);
    resultLayout->addLayout(figuresAndPlot, 1);
    resultLayout->addWidget(readings_);

    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("Cerrar"));
    auto* steps = new QHBoxLayout;
    steps->addWidget(recordBox, 1);
    steps->addWidget(listenBox, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(steps);
    layout->addWidget(resultBox, 1);
    layout->addWidget(close, 0, Qt::AlignRight);

    const int textWidth = fontMetrics().horizontalAdvance(QString(44, QLatin1Char('n')));
    // Room from the start for the readings, a line or two each, so the box keeps its size.
    readings_->setMinimumHeight(fontMetrics().lineSpacing() * ReadingLines);
    recordText->setMinimumWidth(textWidth);
    listenText->setMinimumWidth(textWidth);

    connect(record_, &QPushButton::clicked, this, &DeckDialog::toggleRecording);
    connect(listen_, &QPushButton::clicked, this, &DeckDialog::startListening);
    connect(stop_, &QPushButton::clicked, this, &DeckDialog::stopListening);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    if (player_ != nullptr)
        connect(player_, &cdaudio::PcmPlayer::finished, this, &DeckDialog::recordingFinished);
    timer_.setInterval(TickMs);
    connect(&timer_, &QTimer::timeout, this, &DeckDialog::tick);

    recordStatus_->setText(QStringLiteral("La señal dura %1.").arg(length));
    setListen(Listen::Idle);
    resize(sizeHint());
}

DeckDialog::~DeckDialog() {
    stopRecording();
    recorder_.reset();
    if (worker_.joinable()) worker_.join();
}

void DeckDialog::done(int result) {
    stopRecording();
    recorder_.reset();
    timer_.stop();
    QDialog::done(result);
}

void DeckDialog::toggleRecording() {
    if (playing()) {
        stopRecording();
        recordStatus_->setText(
            QStringLiteral("Señal parada antes de su final: vuelve a grabarla "
                           "entera para poder analizarla."));
        return;
    }
    startRecording();
}

void DeckDialog::startRecording() {
    // A player that only keeps time (a run without sound) would play the signal to no one.
    if (player_ == nullptr || !player_->soundAvailable()) {
        boxes_.show(QStringLiteral("No se puede hacer sonar la señal de prueba: no hay ninguna "
                                   "salida de sonido."),
                    forms::Style::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    if (player_->playing() || player_->toneSounding()) player_->stop();
    disc_ = std::make_unique<SignalDisc>(deck::testSignal());
    const cdaudio::Frames first(std::int64_t{cdaudio::PregapSectors} * cdaudio::FramesPerSector);
    playClock_.start();
    record_->setText(QStringLiteral("&Parar la señal"));
    recordStatus_->setText(QStringLiteral("Suena la señal de prueba: 0:00 de %1.")
                               .arg(clockText(double(signalFrames_) / cdaudio::SampleRate)));
    recordProgress_->setValue(0);
    timer_.start();
    player_->start(*disc_, first, first + cdaudio::Frames(signalFrames_));
}

void DeckDialog::stopRecording() {
    if (!playing()) return;
    if (player_ != nullptr) player_->stop();
    disc_.reset();
    record_->setText(QStringLiteral("&Grabar la señal de prueba"));
}

void DeckDialog::recordingFinished(bool ok, const QString& error) {
    if (!playing()) return;
    disc_.reset();
    record_->setText(QStringLiteral("&Grabar la señal de prueba"));
    if (!ok) {
        recordStatus_->setText(QStringLiteral("La señal no ha sonado entera."));
        boxes_.show(QStringLiteral("No se puede hacer sonar la señal de prueba: %1").arg(error),
                    forms::Style::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    recordProgress_->setValue(recordProgress_->maximum());
    recordStatus_->setText(
        QStringLiteral("Señal grabada entera. Para la pletina, rebobina la "
                       "cinta y analiza la reproducción."));
}

void DeckDialog::startListening() {
    if (listening() || analysing()) return;
    base::Failure why = base::Failure::of(base::Failure::Kind::NotFound,
                                          QStringLiteral("No hay ninguna entrada de sonido."));
    std::unique_ptr<cdaudio::SoundRecorder> recorder = open_ ? open_(&why) : nullptr;
    if (recorder == nullptr) {
        boxes_.show(QStringLiteral("No se puede escuchar la pletina: %1").arg(why.text),
                    forms::Style::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    recorder_ = std::move(recorder);
    heard_.clear();
    lastLocated_ = 0;
    found_.reset();
    result_.reset();
    figures_->setText(QString());
    readings_->setText(QString());
    plot_->setResponse({});
    setListen(Listen::Waiting);
    timer_.start();
}

void DeckDialog::stopListening() {
    if (!listening()) return;
    recorder_->drain(heard_);
    recorder_.reset();
    analyse();
}

void DeckDialog::tick() {
    if (playing()) {
        const double total = double(signalFrames_) / cdaudio::SampleRate;
        const double seconds = std::min(static_cast<double>(playClock_.elapsed()) / 1000.0, total);
        recordProgress_->setValue(static_cast<int>(1000 * seconds / total));
        recordStatus_->setText(QStringLiteral("Suena la señal de prueba: %1 de %2.")
                                   .arg(clockText(seconds), clockText(total)));
    }
    if (listening()) listenTick();
    if (listenState_ == Listen::Analysing)
        listenProgress_->setValue(static_cast<int>(1000 * progress_.load()));
    if (!playing() && !listening() && listenState_ != Listen::Analysing) timer_.stop();
}

void DeckDialog::listenTick() {
    recorder_->drain(heard_);
    if (const base::Failure failure = recorder_->failure()) {
        recorder_.reset();
        setListen(Listen::Idle);
        boxes_.show(QStringLiteral("Se ha dejado de escuchar la pletina: %1").arg(failure.text),
                    forms::Style::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    const auto frames = static_cast<std::int64_t>(heard_.size() / 2);
    if (!found_) {
        if (frames - lastLocated_ < LocateEveryFrames) return;
        lastLocated_ = frames;
        found_ = deck::locate(heard_, cdaudio::RecordRate);
        if (!found_) {
            if (frames > MostWaitingFrames) {
                const auto drop = static_cast<std::ptrdiff_t>(2 * (frames - KeptWaitingFrames));
                heard_.erase(heard_.begin(), heard_.begin() + drop);
                lastLocated_ = KeptWaitingFrames;
            }
            return;
        }
        setListen(Listen::Found);
    }
    const std::int64_t span = std::max<std::int64_t>(found_->endFrame - found_->markerFrame, 1);
    const double share = std::clamp(double(frames - found_->markerFrame) / double(span), 0.0, 1.0);
    listenProgress_->setValue(static_cast<int>(1000 * share));
    const double rate = cdaudio::RecordRate;
    listenStatus_->setText(QStringLiteral("Señal encontrada: %1 de %2 escuchados.")
                               .arg(clockText(double(frames - found_->markerFrame) / rate),
                                    clockText(double(span) / rate)));
    if (frames >= found_->endFrame + TailFrames) {
        recorder_.reset();
        analyse();
    }
}

// The analysis of a whole signal takes longer than the window may stand still: it runs on
// a thread of its own, and its outcome comes back through the event queue.
void DeckDialog::analyse() {
    setListen(Listen::Analysing);
    if (worker_.joinable()) worker_.join();
    progress_ = 0.0;
    resultShown_ = false;
    timer_.start();
    worker_ = std::thread([this, samples = std::move(heard_)] {
        std::variant<deck::Figures, QString> outcome =
            deck::analyse(samples, cdaudio::RecordRate, [this](double done) { progress_ = done; });
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { showResult(outcome); },
            Qt::QueuedConnection);
    });
    heard_.clear();
}

void DeckDialog::showResult(const std::variant<deck::Figures, QString>& outcome) {
    resultShown_ = true;
    if (worker_.joinable()) worker_.join();
    if (const auto* error = std::get_if<QString>(&outcome)) {
        setListen(Listen::Idle);
        listenStatus_->setText(QStringLiteral("No se ha podido analizar la reproducción."));
        boxes_.show(*error, forms::Style::Exclamation, QStringLiteral("Aviso"));
        return;
    }
    const deck::Figures& figures = std::get<deck::Figures>(outcome);
    result_ = figures;
    setListen(Listen::Idle);
    listenProgress_->setValue(listenProgress_->maximum());
    listenStatus_->setText(QStringLiteral("Análisis terminado."));
    figures_->setText(figuresText(figures));
    QStringList lines;
    for (const QString& reading : deck::readings(figures)) lines << QStringLiteral("• ") + reading;
    readings_->setText(lines.join(QLatin1Char('\n')));
    plot_->setResponse(figures.response);
    // More readings than the room kept for them: the box grows, where the screen has it (a
    // wrapped label's height for its width is not what a window's size goes by).
    readings_->setMinimumHeight(std::max(fontMetrics().lineSpacing() * ReadingLines,
                                         readings_->heightForWidth(readings_->width())));
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

void DeckDialog::setListen(Listen state) {
    listenState_ = state;
    listen_->setEnabled(state == Listen::Idle);
    stop_->setEnabled(state == Listen::Waiting || state == Listen::Found);
    switch (state) {
        case Listen::Idle:
            listenStatus_->setText(QString());
            listenProgress_->setValue(0);
            break;
        case Listen::Waiting:
            listenStatus_->setText(QStringLiteral("Esperando la señal…"));
            listenProgress_->setValue(0);
            break;
        case Listen::Found:
            listenStatus_->setText(QStringLiteral("Señal encontrada"));
            break;
        case Listen::Analysing:
            listenStatus_->setText(QStringLiteral("Analizando…"));
            listenProgress_->setValue(0);
            break;
    }
}

}  // namespace windows
