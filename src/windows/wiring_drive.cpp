// The drive window's links to the main window.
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
                if (changed) changed(clock.isActive());
            });
        drive.setOutputLocked(clock.isActive());
    }

  private:
    QPropertyNotifier notifier_;
};

}  // namespace

void wireDriveWindow(DriveWindow& drive, MainWindow& main,
                     std::function<void(bool recording)> recordingChanged) {
    MediaControl& control = main.mediaControl();
    auto* menu = new QMenu(&control);
    menu->setObjectName(QStringLiteral("cdMenu"));
    QAction* open = menu->addAction(QStringLiteral("&Unidad de CD y salida de sonido…"));
    open->setObjectName(QStringLiteral("openDriveWindow"));
    control.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&control, &QWidget::customContextMenuRequested, menu,
                     [menu, &control](const QPoint& at) { menu->popup(control.mapToGlobal(at)); });
    QObject::connect(open, &QAction::triggered, &drive, [&drive, &main] {
        if (!drive.isVisible()) drive.showBeside(main);
        drive.raise();
        drive.activateWindow();
    });

    // The recording clock runs from a recording's first Play to its end, through its
    // pauses and prompts.
    new RecordingWatch(main.timer1(), drive, std::move(recordingChanged));
}

}  // namespace windows
