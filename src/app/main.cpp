// Grabeta: copies songs from audio CDs onto a cassette tape.
#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "backends/device_factory.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/qt_seams.h"
#include "windows/startup.h"

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is read before the application exists, so that --help, --version
    // and a wrong option answer also where no display can be opened.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const app::CommandLine commandLine = app::parseCommandLine(arguments);
    if (commandLine.exits()) {
        print(commandLine.outcome == app::CommandLine::Outcome::Error ? stderr : stdout,
              commandLine.text);
        return commandLine.exitCode;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Grabeta"));
    // No display name: the platform would append it to every title, the recording
    // clock's and the message boxes' included. The desktop file names the program.
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    windows::installSpanishQt();

    cdaudio::DeviceSetup setup = cdaudio::createDevice(commandLine.deviceRequest());
    for (const QString& notice : setup.notices) print(stderr, notice + QLatin1Char('\n'));
    if (!setup.device) {
        print(stderr, setup.error + QLatin1Char('\n'));
        return 2;
    }
    cdaudio::CdAudioDevice& device = *setup.device;

    windows::QtMessageBoxes boxes;
    windows::SystemTimeOfDay clock;
    windows::EventYielder yielder;

    std::unique_ptr<windows::DriveWindow> driveWindow;
    if (device.changer().hasLooseDiscs()) {
        driveWindow = std::make_unique<windows::DriveWindow>(device.changer());
    }

    windows::Startup startup({device, boxes, clock, yielder});
    startup.setNotices(setup.windowNotices);
    QObject::connect(&startup, &windows::Startup::mainWindowLoaded, [&](windows::MainWindow& main) {
        boxes.setOwner(&main);
        if (driveWindow) {
            QObject::connect(&main, &windows::MainWindow::unloaded, driveWindow.get(),
                             &QWidget::close);
        }
    });
    QObject::connect(&startup, &windows::Startup::mainWindowShown, [&](windows::MainWindow& main) {
        if (driveWindow) driveWindow->showBeside(main);
    });
    startup.begin();
    return QApplication::exec();
}
