// The drive window's links to the main window.
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QProperty>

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
    // pauses and prompts.
    new RecordingWatch(main.timer1(), drive, std::move(recordingChanged));
}

}  // namespace windows
