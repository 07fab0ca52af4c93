// The drive window's links to the main window.
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QProperty>

#include "backends/sound_output.h"
#include "cdaudio/cd_audio_device.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/media_control.h"

namespace windows {

namespace {

// Keeps the watch on the recording clock for as long as the main window lives.
class RecordingWatch : public QObject {
  public:
    RecordingWatch(QTimer& clock, DriveWindow& drive, std::function<void(bool)> changed)
        : QObject(&clock) {
        notifier_ = clock.bindableActive().addNotifier(
            [&clock, window = QPointer(&drive), changed = std::move(changed)] {
                if (window) window->setOutputLocked(clock.isActive());
                if (window) window->setInputLocked(clock.isActive());
                if (changed) changed(clock.isActive());
            });
        drive.setOutputLocked(clock.isActive());
        drive.setInputLocked(clock.isActive());
    }

  private:
    QPropertyNotifier notifier_;
};

// The facts of the output the player plays to: its rate beside its name in the drive
// window, and, once per output in a run, an "Aviso" when a recording goes to an output that
// runs at another rate than the CD's: the server converts the sound, and the tape is not
// the disc's to the sample.
class OutputFactsWatch : public QObject {
  public:
    OutputFactsWatch(DriveWindow& drive, cdaudio::PcmPlayer& player, forms::MessageBoxes& boxes)
        : QObject(&drive), drive_(drive), player_(player), boxes_(boxes) {
        cdaudio::watchOutputFacts(this, [this] { look(); });
        connect(&drive, &DriveWindow::outputChosen, this, [this] { look(); });
        look();
    }

    void setRecording(bool recording) {
        recording_ = recording;
        look();
    }

  private:
    void look() {
        // A run without sound (a player that only keeps time) has no output to speak of.
        const cdaudio::OutputFacts facts = player_.soundAvailable()
                                               ? cdaudio::outputFacts(player_.outputId())
                                               : cdaudio::OutputFacts{};
        drive_.setOutputRate(facts.description.isEmpty() || facts.rateHz <= 0
                                 ? QString()
                                 : QStringLiteral("%1 · %2").arg(facts.description,
                                                                 cdaudio::rateText(facts.rateHz)));
        if (!recording_ || !facts.running || facts.rateHz <= 0 ||
            facts.rateHz == cdaudio::SampleRate || told_.contains(facts.description))
            return;
        told_.append(facts.description);
        boxes_.show(convertingOutput(facts), forms::Style::Exclamation, QStringLiteral("Aviso"));
    }

    static QString convertingOutput(const cdaudio::OutputFacts& facts) {
        QString what = QStringLiteral(
                           "La salida de sonido «%1» funciona a %2 y convierte el sonido del CD "
                           "(44 100 Hz): la cinta no será exacta a la muestra.")
                           .arg(facts.description, cdaudio::rateText(facts.rateHz));
        if (!facts.pipeWire) return what;
        return what + QStringLiteral(
                          "\n\nPara que PipeWire admita 44 100 Hz, crea el archivo "
                          "~/.config/pipewire/pipewire.conf.d/44100.conf con esta línea y "
                          "reinicia la sesión (o PipeWire):\n\n"
                          "default.clock.allowed-rates = [ 44100 48000 ]");
    }

    DriveWindow& drive_;
    cdaudio::PcmPlayer& player_;
    forms::MessageBoxes& boxes_;
    bool recording_ = false;
    QStringList told_;
};

// Opens the menu on a right click, or the menu key, over what it watches.
class MenuOpener : public QObject {
  public:
    explicit MenuOpener(QMenu& menu) : QObject(&menu), menu_(menu) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
        menu_.popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }

  private:
    QMenu& menu_;
};

}  // namespace

void wireDriveWindow(DriveWindow& drive, MainWindow& main,
                     std::function<void(bool recording)> recordingChanged) {
    MediaControl& control = main.mediaControl();
    auto* menu = new QMenu(&control);
    menu->setObjectName(QStringLiteral("cdMenu"));
    QAction* open = menu->addAction(QStringLiteral("&Unidad de CD y salida de sonido…"));
    open->setObjectName(QStringLiteral("openDriveWindow"));
    // On the control and on each of its buttons, which take the click themselves, also
    // while they cannot be pressed.
    auto* opener = new MenuOpener(*menu);
    control.installEventFilter(opener);
    for (cdaudio::Button which : {cdaudio::Button::Play, cdaudio::Button::Pause,
                                  cdaudio::Button::Stop, cdaudio::Button::Eject})
        control.button(which).installEventFilter(opener);
    QObject::connect(open, &QAction::triggered, &drive, [&drive, &main] {
        if (!drive.isVisible()) drive.showBeside(main);
        drive.raise();
        drive.activateWindow();
    });

    // A disc with songs in the list stays in the changer: the recording will ask for it.
    drive.setInUse([window = QPointer(&main)](std::int32_t fingerprint) {
        if (!window) return false;
        const catalogue::ProgramState& s = window->state();
        for (int i = 1; i <= s.NumCanciones; ++i) {
            const int cd = s.Canciones(i).NumCd;
            if (cd >= 1 && cd <= s.NumCds && s.DuracionCd(cd) == fingerprint) return true;
        }
        return false;
    });

    // The recording clock runs from a recording's first Play to its end, through its
    // pauses and prompts: the player keeps its output awake for as long.
    auto* audio = dynamic_cast<cdaudio::CdAudioDevice*>(&main.context().cd);
    OutputFactsWatch* facts =
        audio == nullptr ? nullptr
                         : new OutputFactsWatch(drive, audio->player(), main.context().boxes);
    new RecordingWatch(main.timer1(), drive,
                       [audio, facts, changed = std::move(recordingChanged)](bool recording) {
                           if (changed) changed(recording);
                           if (audio != nullptr) audio->player().keepAwake(recording);
                           if (facts != nullptr) facts->setRecording(recording);
                       });
}

}  // namespace windows
