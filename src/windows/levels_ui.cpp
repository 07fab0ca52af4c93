#include "windows/levels_ui.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <set>

#include "backends/sound_output.h"
#include "catalogue/disc_titles.h"
#include "cdaudio/disc_changer.h"
#include "cdaudio/pcm_player.h"
#include "levels/level_analysis.h"
#include "recording/recording_sequencer.h"
#include "windows/main_window.h"

namespace windows {

namespace {

QString cdList(const std::vector<int>& cds) {
    QStringList numbers;
    for (const int cd : cds) numbers << QString::number(cd);
    if (numbers.size() == 1) return QStringLiteral("del CD Nº %1").arg(numbers.front());
    const QString last = numbers.takeLast();
    return QStringLiteral("de los CD Nº %1 y %2").arg(numbers.join(QStringLiteral(", ")), last);
}

// Runs the analysis while a progress dialog shows how far it got; its "Cancelar"
// cancels it. The threads are waited for before this returns.
levels::AnalysisOutcome runWithProgress(MainWindow& window, levels::LevelAnalysis& analysis) {
    QProgressDialog progress(QStringLiteral("Midiendo el volumen de las canciones…"),
                             QStringLiteral("Cancelar"), 0, 1000, &window);
    progress.setWindowTitle(QStringLiteral("Analizar volumen"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setObjectName(QStringLiteral("AnalizarVolumen"));
    QObject::connect(&progress, &QProgressDialog::canceled, &progress,
                     [&analysis] { analysis.cancel(); });
    analysis.start();
    progress.setValue(0);
    progress.show();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const std::int64_t total = analysis.framesTotal();
        if (total > 0) progress.setValue(static_cast<int>(analysis.framesDone() * 1000 / total));
        if (analysis.done()) loop.quit();
    });
    poll.start();
    if (!analysis.done()) loop.exec();
    poll.stop();
    return analysis.finish();
}

// A song as the analysis box names it: its title where it has one, and where it lies.
QString songCalled(const catalogue::Cancion& song) {
    const QString where = QStringLiteral("Nº %1 del CD Nº %2")
                              .arg(song.Pista, 2, 10, QLatin1Char('0'))
                              .arg(song.NumCd);
    return song.title.isEmpty() ? QStringLiteral("la canción ") + where
                                : QStringLiteral("«%1» (%2)").arg(song.title, where);
}

QString headlineText(const levels::GainPlan& plan, int songs) {
    if (!plan.any && plan.leftOut.empty())
        return QStringLiteral("Las %1 canciones son silencio: no hay volumen que igualar.")
            .arg(songs);
    if (!plan.any)
        return QStringLiteral("Volumen medido de las %1 canciones: ninguna se iguala.").arg(songs);
    return QStringLiteral("Volumen medido de las %1 canciones.").arg(songs);
}

// The figures of the box for the plan of one target.
QString figuresText(const catalogue::ProgramState& state, const levels::GainPlan& plan) {
    QStringList lines;
    if (plan.any) {
        const QString ceiling = QStringLiteral(
                                    "ningún pico real pasa de %1 dBTP, con %2 dB de "
                                    "margen para el medidor de la pletina")
                                    .arg(levels::decibels(levels::PeakCeilingDbtp),
                                         levels::decibels(levels::MeterMarginDb));
        if (plan.peakLimited.empty()) {
            lines << QStringLiteral("Todas las canciones llegan al objetivo (%1).").arg(ceiling);
        } else {
            lines << (plan.peakLimited.size() == 1
                          ? QStringLiteral("1 canción se queda por debajo del objetivo, limitada "
                                           "por su pico (%1):")
                                .arg(ceiling)
                          : QStringLiteral("%1 canciones se quedan por debajo del objetivo, "
                                           "limitadas por su pico (%2):")
                                .arg(plan.peakLimited.size())
                                .arg(ceiling));
            for (const int song : plan.peakLimited)
                lines << QStringLiteral("  · %1: %2 dB por debajo")
                             .arg(songCalled(state.Canciones(song)),
                                  levels::decibels(plan.belowDb.at(song)));
        }
        // Which song would have set the target were none allowed below it; where none is,
        // that song sets it now.
        if (plan.peakBoundSong != 0 && !plan.peakLimited.empty())
            lines << QStringLiteral(
                         "Sin dejar ninguna por debajo, el objetivo sería %1 LUFS: lo "
                         "fijaría el pico de %2.")
                         .arg(levels::decibels(plan.peakBoundTargetLufs),
                              songCalled(state.Canciones(plan.peakBoundSong)));
        else if (plan.peakBoundSong != 0 && !plan.typed)
            lines << QStringLiteral("El objetivo lo fija el pico de %1.")
                         .arg(songCalled(state.Canciones(plan.peakBoundSong)));
        lines << QStringLiteral("Mayor reducción: %1\nMayor aumento: %2")
                     .arg(levels::gainText(plan.largestCutDb),
                          levels::gainText(plan.largestBoostDb));
    }
    if (!plan.leftOut.empty()) {
        QStringList names;
        for (const int song : plan.leftOut) names << songCalled(state.Canciones(song));
        lines << QStringLiteral("Sin igualar (conservan su volumen): %1.")
                     .arg(names.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// mm:ss of a frame of a song.
QString minutesSeconds(std::int64_t frame) {
    const std::int64_t seconds = frame / cdaudio::SampleRate;
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool changerHasDrive(const cdaudio::DiscChanger& changer) {
    for (int i = 0; i < changer.count(); ++i) {
        if (changer.kind(i) == cdaudio::DiscChanger::Kind::Drive) return true;
    }
    return false;
}

// The CD numbers of songs not yet measured, in order.
std::vector<int> missingCds(const catalogue::ProgramState& state, const levels::SongLevels& known) {
    std::set<int> cds;
    for (int i = 1; i <= state.NumCanciones; ++i) {
        if (!known.find(state, i)) cds.insert(state.Canciones(i).NumCd);
    }
    return {cds.begin(), cds.end()};
}

}  // namespace

LevelsUi::LevelsUi()
    : cache(std::make_unique<levels::LevelCache>(levels::LevelCache::defaultFolder())),
      threads(std::max(1, QThread::idealThreadCount())) {}

LevelsUi::~LevelsUi() = default;

bool levelsFree(MainWindow& window) {
    // Every busy mode of the window disables the import; only an idle window has it.
    return window.state().NumCanciones > 0 && window.form().Añadir->enabled();
}

bool levelsFromCache(MainWindow& window, LevelsUi& ui) {
    const catalogue::ProgramState& state = window.state();
    cdaudio::DiscChanger* changer = ui.changer ? ui.changer() : nullptr;
    if (changer != nullptr) {
        const levels::AnalysisPlan plan = levels::planAnalysis(state, *changer);
        std::map<int, levels::SongLevel> found;
        for (const levels::SongJob& job : plan.jobs) {
            if (ui.known.find(state, job.song)) continue;
            if (const auto level = ui.cache->find(job.discIdentity, job.frames))
                found[job.song] = *level;
        }
        ui.known.take(state, found);
    }
    return ui.known.whole(state).has_value();
}

bool readyGains(MainWindow& window, LevelsUi& ui) {
    const catalogue::ProgramState& state = window.state();
    if (!state.igualarVolumen || ui.known.gains(state) || levelsFromCache(window, ui)) return true;
    const forms::Answer answer = window.context().boxes.show(
        QStringLiteral("Falta medir el volumen de alguna canción de la lista. Puedes medirlo "
                       "ahora y grabar con el volumen igualado, o grabar sin igualarlo."),
        forms::Style::MeasureOrRecord, QStringLiteral("Aviso"));
    if (answer == forms::Answer::No) return true;
    // The recording starts as soon as the songs are measured, at the target kept.
    return answer == forms::Answer::Yes && analyseLevels(window, ui, false);
}

bool analyseLevels(MainWindow& window, LevelsUi& ui, bool showFigures) {
    catalogue::ProgramState& state = window.state();
    forms::MessageBoxes& boxes = window.context().boxes;
    const QString title = QStringLiteral("Volumen");
    if (!levelsFree(window)) return false;
    cdaudio::DiscChanger* changer = ui.changer ? ui.changer() : nullptr;
    if (changer == nullptr) {
        boxes.show(QStringLiteral("Esta unidad no deja leer los discos para medir su volumen."),
                   forms::Style::Exclamation, QStringLiteral("Error"));
        return false;
    }
    // A drive holds one disc at a time: once what can be read now is measured, the user
    // is asked for each disc still missing with the recording's own prompt, once each.
    const bool drive = changerHasDrive(*changer);
    std::set<int> askedFor;
    for (;;) {
        levels::AnalysisPlan plan = levels::planAnalysis(state, *changer);
        // What is known already is not measured again (the cache would spare the
        // reading, but not the look-up).
        std::erase_if(plan.jobs, [&](const levels::SongJob& job) {
            const auto known = ui.known.find(state, job.song);
            return known && known->quietRuns;
        });
        if (!plan.jobs.empty()) {
            levels::LevelAnalysis analysis(std::move(plan.jobs), *ui.cache, ui.threads);
            const levels::AnalysisOutcome outcome = runWithProgress(window, analysis);
            switch (outcome.end) {
                case levels::AnalysisOutcome::End::Cancelled:
                    boxes.show(QStringLiteral("Has cancelado la medida del volumen: no se ha "
                                              "guardado nada de ella."),
                               forms::Style::Information, title);
                    return false;
                case levels::AnalysisOutcome::End::Failed:
                    boxes.show(QStringLiteral("No se ha podido medir el volumen de %1: %2\n\nNo "
                                              "se ha guardado nada de esta medida.")
                                   .arg(outcome.failedSong, outcome.error),
                               forms::Style::Exclamation, QStringLiteral("Error"));
                    return false;
                case levels::AnalysisOutcome::End::Measured:
                    ui.known.take(state, outcome.levels);
                    break;
            }
        }
        const std::vector<int> missing = missingCds(state, ui.known);
        if (missing.empty()) break;
        if (!drive || askedFor.contains(missing.front())) {
            boxes.show(QStringLiteral("Falta medir las canciones %1: %2 en la unidad y "
                                      "vuelve a elegir \"Analizar volumen…\". Lo ya medido se "
                                      "guarda.")
                           .arg(cdList(missing), missing.size() == 1 ? QStringLiteral("ponlo")
                                                                     : QStringLiteral("ponlos")),
                       forms::Style::Information, title);
            return false;
        }
        askedFor.insert(missing.front());
        boxes.show(recording::discPromptText(missing.front(),
                                             catalogue::discAlbum(state, missing.front())),
                   forms::Style::Information, recording::discPromptTitle());
    }
    const auto gains = ui.known.gains(state);
    if (!showFigures) return true;
    LevelsBox box(
        headlineText(*gains, state.NumCanciones), *gains,
        [&state, &ui](std::optional<double> target) {
            catalogue::ProgramState trial = state;
            trial.objetivoLufs = target;
            const auto plan = ui.known.gains(trial);
            return plan ? figuresText(trial, *plan) : QString();
        },
        &window);
    box.choose(state.objetivoLufs);
    box.setQuietRuns(quietRunsText(state, ui.known));
    if (box.exec() == QDialog::Accepted && box.chosen() != state.objetivoLufs) {
        state.objetivoLufs = box.chosen();
        if (ui.listChanged) ui.listChanged();
    }
    return true;
}

QString plainWordsText() {
    return QStringLiteral(
        "LUFS es el volumen que se oye, la media de toda la canción: hacia donde se mueven las "
        "agujas casi todo el rato. dBTP es el pico más alto de la onda: hasta donde salta la "
        "aguja en el golpe más fuerte (0 dBTP es el tope del CD).");
}

LevelsBox::LevelsBox(const QString& headline, const levels::GainPlan& plan,
                     std::function<QString(std::optional<double>)> describe, QWidget* parent)
    : QDialog(parent), describe_(std::move(describe)), defaultLufs_(plan.defaultTargetLufs) {
    setWindowTitle(QStringLiteral("Volumen"));
    setObjectName(QStringLiteral("CajaVolumen"));
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    headline_ = new QLabel(headline, this);
    headline_->setWordWrap(true);
    layout->addWidget(headline_);

    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&Objetivo:"), this);
    target_ = new QDoubleSpinBox(this);
    target_->setObjectName(QStringLiteral("Objetivo"));
    target_->setDecimals(1);
    target_->setSingleStep(0.5);
    target_->setRange(catalogue::LowestTargetLufs, catalogue::HighestTargetLufs);
    target_->setSuffix(QStringLiteral(" LUFS"));
    target_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    caption->setBuddy(target_);
    default_ = new QCheckBox(
        QStringLiteral("&Predeterminado (%1 LUFS)").arg(levels::decibels(defaultLufs_)), this);
    default_->setObjectName(QStringLiteral("ObjetivoPredeterminado"));
    default_->setToolTip(
        QStringLiteral("El más alto al que llegan las canciones que suman al "
                       "menos el 90 % del tiempo de la cinta"));
    row->addWidget(caption);
    row->addWidget(target_);
    row->addWidget(default_);
    row->addStretch(1);
    layout->addLayout(row);
    // Nothing to match: the target means nothing.
    target_->setEnabled(plan.any);
    default_->setEnabled(plan.any);

    figures_ = new QLabel(this);
    figures_->setWordWrap(true);
    layout->addWidget(figures_);
    quiet_ = new QLabel(this);
    quiet_->setObjectName(QStringLiteral("SilenciosDentro"));
    quiet_->setWordWrap(true);
    quiet_->hide();
    layout->addWidget(quiet_);
    plain_ = new QLabel(plainWordsText(), this);
    plain_->setWordWrap(true);
    layout->addWidget(plain_);
    setMinimumWidth(520);

    auto* buttons = new QDialogButtonBox(this);
    accept_ = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    accept_->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(default_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) target_->setValue(defaultLufs_);
        target_->setEnabled(!on);
        refresh();
    });
    connect(target_, &QDoubleSpinBox::valueChanged, this, [this] { refresh(); });
    choose(std::nullopt);
}

std::optional<double> LevelsBox::chosen() const {
    if (default_->isChecked()) return std::nullopt;
    return target_->value();
}

void LevelsBox::choose(std::optional<double> targetLufs) {
    {
        const QSignalBlocker blockDefault(default_);
        const QSignalBlocker blockTarget(target_);
        default_->setChecked(!targetLufs);
        target_->setValue(targetLufs ? *targetLufs : defaultLufs_);
        target_->setEnabled(default_->isEnabled() && targetLufs.has_value());
    }
    refresh();
}

QString quietRunsText(const catalogue::ProgramState& state, const levels::SongLevels& known) {
    QStringList found;
    int unmeasured = 0;
    for (int i = 1; i <= state.NumCanciones; ++i) {
        const std::optional<levels::SongLevel> level = known.find(state, i);
        if (!level) continue;
        if (!level->quietRuns) {
            ++unmeasured;
            continue;
        }
        QStringList places;
        for (const levels::QuietRun& run : *level->quietRuns)
            places << QStringLiteral("%1 s en %2")
                          .arg(QString::number(double(run.frames) / cdaudio::SampleRate, 'f', 1)
                                   .replace(QLatin1Char('.'), QLatin1Char(',')),
                               minutesSeconds(run.startFrame));
        if (!places.isEmpty())
            found << QStringLiteral("  · %1: %2")
                         .arg(songCalled(state.Canciones(i)), places.join(QStringLiteral(", ")));
    }
    QString text = found.isEmpty()
                       ? QStringLiteral(
                             "Ninguna canción tiene dentro un silencio de 3 s o más: la búsqueda "
                             "de canciones de una pletina (AMS, APSS, MSS) no se parará en medio "
                             "de ninguna.")
                       : QStringLiteral(
                             "Silencios de 3 s o más dentro de canciones, donde la búsqueda de "
                             "canciones de una pletina (AMS, APSS, MSS) se pararía:\n") +
                             found.join(QLatin1Char('\n'));
    if (unmeasured > 0)
        text += QStringLiteral(
                    "\nSin medir los silencios de %1 %2 antes: pon su disco y vuelve "
                    "a elegir \"Analizar volumen…\".")
                    .arg(unmeasured)
                    .arg(unmeasured == 1 ? QStringLiteral("canción medida")
                                         : QStringLiteral("canciones medidas"));
    return text;
}

void LevelsBox::setQuietRuns(const QString& text) {
    quiet_->setText(text);
    quiet_->setVisible(!text.isEmpty());
}

void LevelsBox::refresh() {
    figures_->setText(describe_ ? describe_(chosen()) : QString());
}

QString LevelsBox::text() const {
    return headline_->text() +
           QStringLiteral("\nObjetivo: %1 LUFS%2\n")
               .arg(levels::decibels(target_->value()),
                    default_->isChecked() ? QStringLiteral(" (predeterminado)") : QString()) +
           figures_->text() + QLatin1Char('\n') +
           (quiet_->text().isEmpty() ? QString() : quiet_->text() + QLatin1Char('\n')) +
           plain_->text();
}

ToneDialog::ToneDialog(double levelDbfs, bool matched, cdaudio::PcmPlayer* player,
                       forms::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), levelDbfs_(std::min(levelDbfs, 0.0)), player_(player), boxes_(boxes) {
    setWindowTitle(QStringLiteral("Tono de referencia"));
    setObjectName(QStringLiteral("TonoDeReferencia"));
    // Nothing else of the program may start while the tone sounds, a recording least.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    const QString where = matched ? QStringLiteral("con el volumen igualado")
                                  : QStringLiteral("sin igualar el volumen");
    text_ = new QLabel(
        QStringLiteral("Suena un tono de 1 kHz a %1 dBFS: el pico más alto que tendrá la cinta "
                       "(%2).\n\n"
                       "Pon la pletina a grabar (en pausa, si la tiene) y ajusta su nivel de "
                       "grabación hasta que el tono marque en sus indicadores la señal más alta "
                       "que quieras en la cinta.\n\n"
                       "Cuando termines, pulsa \"Parar\" y empieza la grabación sin tocar más el "
                       "nivel.")
            .arg(levels::decibels(levelDbfs_), where),
        this);
    text_->setWordWrap(true);
    text_->setMinimumWidth(360);
    layout->addWidget(text_);
    // The output's own volume is the deck's recording level too: it is shown, and followed.
    outputVolume_ = new QLabel(this);
    outputVolume_->setObjectName(QStringLiteral("VolumenDeLaSalida"));
    outputVolume_->hide();
    layout->addWidget(outputVolume_);
    cdaudio::watchOutputFacts(this, [this] { showOutputVolume(); });
    stop_ = new QPushButton(QStringLiteral("Parar"), this);
    stop_->setDefault(true);
    layout->addWidget(stop_, 0, Qt::AlignRight);
    connect(stop_, &QPushButton::clicked, this, &QDialog::accept);
}

ToneDialog::~ToneDialog() {
    stopTone();
}

bool ToneDialog::startTone() {
    QString error = QStringLiteral("No hay ninguna salida de sonido.");
    if (player_ != nullptr) {
        error = player_->startTone(levelDbfs_);
        if (error.isEmpty()) {
            showOutputVolume();
            return true;
        }
    }
    boxes_.show(QStringLiteral("No se puede hacer sonar el tono: %1").arg(error),
                forms::Style::Exclamation, QStringLiteral("Error"));
    return false;
}

void ToneDialog::showOutputVolume() {
    const cdaudio::OutputFacts facts =
        player_ != nullptr ? cdaudio::outputFacts(player_->outputId()) : cdaudio::OutputFacts{};
    const bool known = !facts.description.isEmpty() && facts.volumePercent >= 0;
    if (known)
        outputVolume_->setText(QStringLiteral("Volumen de la salida «%1»: %2 %")
                                   .arg(facts.description, QString::number(facts.volumePercent)));
    outputVolume_->setVisible(known);
}

bool ToneDialog::sounding() const {
    return player_ != nullptr && player_->toneSounding();
}

void ToneDialog::stopTone() {
    if (player_ != nullptr) player_->stopTone();
}

void ToneDialog::done(int result) {
    stopTone();
    QDialog::done(result);
}

void openTone(MainWindow& window, LevelsUi& ui) {
    catalogue::ProgramState& state = window.state();
    if (!levelsFree(window)) return;
    if (!ui.known.whole(state) && !analyseLevels(window, ui)) return;
    ToneDialog dialog(ui.known.toneLevelDbfs(state), state.igualarVolumen,
                      ui.player ? ui.player() : nullptr, window.context().boxes, &window);
    if (!dialog.startTone()) return;
    if (ui.toneStarted) ui.toneStarted();
    dialog.exec();
}

}  // namespace windows
