// Grabeta: copies songs from audio CDs onto a cassette tape.
#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/deck_run.h"
#include "app/export_run.h"
#include "app/output_memory.h"
#include "backends/device_factory.h"
#include "backends/output_choice.h"
#include "base/whole_file.h"
#include "windows/deck_ui.h"
#include "windows/drive_window.h"
#include "windows/main_window.h"
#include "windows/qt_seams.h"
#include "windows/startup.h"

namespace {

// Control characters of the outside world (an output's description, a file's name) are
// made harmless before they reach a terminal, which would take them for commands.
QString printable(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c != QLatin1Char('\n') && c.category() == QChar::Other_Control) c = QChar(0xFFFD);
    }
    return out;
}

void print(std::FILE* stream, const QString& text) {
    std::fputs(printable(text).toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The whole run: every object it makes, the application object last, is gone when it
// returns.
int run(int argc, char** argv) {
    // Past a limit on file sizes (ulimit -f) a write then fails and is told in our words,
    // with every temporary file removed, instead of the process being killed.
    files::ignoreFileSizeSignal();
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

    // The deck's signal and analysis need no application object at all.
    if (commandLine.exportsDeckTest()) {
        QString failure;
        const int status = app::runDeckExport(commandLine, &failure);
        if (status != 0) print(stderr, failure + QLatin1Char('\n'));
        return status;
    }
    if (commandLine.analysesDeck()) {
        QString figures;
        QString failure;
        const int status = app::runDeckAnalysis(commandLine, &figures, &failure);
        print(status == 0 ? stdout : stderr, status == 0 ? figures : failure + QLatin1Char('\n'));
        return status;
    }
    if (commandLine.exportsSides()) {
        // No window shows and no display is needed: a list without a current plan is
        // calculated in a main window on the offscreen platform (unless the user names
        // another). The name places the level cache where the window's runs keep it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
        const QApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Grabeta"));
        QString failure;
        const int status = app::runExport(commandLine, &failure);
        if (status != 0) print(stderr, failure + QLatin1Char('\n'));
        return status;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Grabeta"));
    // No display name: the platform would append it to every title, the recording
    // clock's and the message boxes' included. The desktop file names the program.
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    windows::installSpanishQt();

    cdaudio::DeviceRequest request = commandLine.deviceRequest();
    const QString rememberedPath = cdaudio::rememberedOutputPath();
    request.rememberedOutput = cdaudio::readRememberedOutput(rememberedPath);
    cdaudio::DeviceSetup setup = cdaudio::createDevice(request);
    for (const QString& notice : setup.notices) print(stderr, notice + QLatin1Char('\n'));
    if (!setup.device) {
        print(stderr, setup.error + QLatin1Char('\n'));
        return 2;
    }
    cdaudio::CdAudioDevice& device = *setup.device;

    windows::QtMessageBoxes boxes;
    app::OutputMemory memory(rememberedPath, boxes,
                             [](const QString& line) { print(stderr, line + QLatin1Char('\n')); });
    windows::SystemTimeOfDay clock;
    windows::EventYielder yielder;

    // Made for every device, as it also holds the choice of sound output; shown from the
    // start only where discs are changed by hand, else from the media control's menu.
    auto driveWindow = std::make_unique<windows::DriveWindow>(device.changer());
    const bool showDriveWindow = device.changer().hasLooseDiscs();
    // No drive and no disc: the discs come from the drive window, which says how.
    const bool offerAdding = device.changer().count() == 0;
    // The output the user wants: the one named for this run, else the one chosen last
    // time, even where it is not plugged in now (the sound goes to it once it is).
    std::unique_ptr<cdaudio::OutputChoice> outputChoice;
    if (setup.chooseOutput) {
        const cdaudio::SoundOutput wanted =
            request.outputName.isEmpty()
                ? cdaudio::SoundOutput{request.rememberedOutput.id,
                                       request.rememberedOutput.description}
                : cdaudio::SoundOutput{setup.outputId, {}};
        outputChoice = std::make_unique<cdaudio::OutputChoice>(
            cdaudio::systemOutputs, setup.chooseOutput, setup.outputs, setup.outputId, wanted);
        cdaudio::OutputChoice* choice = outputChoice.get();
        windows::DriveWindow* window = driveWindow.get();
        auto show = [choice, window] { window->setOutputs(choice->outputs(), choice->wanted()); };
        show();
        QObject::connect(choice, &cdaudio::OutputChoice::changed, window, show);
        cdaudio::watchOutputs(choice, [choice] { choice->refresh(); });
        QObject::connect(window, &windows::DriveWindow::outputChosen,
                         [choice, &memory](const QByteArray& id, const QString& description) {
                             choice->choose({id, description});
                             memory.remember({id, description});
                         });
    }

    // The input the deck's check records from: the one chosen last time, listed or not.
    if (setup.openRecorder) {
        const QString inputPath = cdaudio::rememberedInputPath();
        const cdaudio::RememberedInput remembered = cdaudio::readRememberedInput(inputPath);
        auto wanted = std::make_shared<cdaudio::SoundInput>(
            cdaudio::SoundInput{remembered.id, remembered.description});
        windows::DriveWindow* window = driveWindow.get();
        window->setInputs(setup.inputs, *wanted);
        cdaudio::watchInputs(
            window, [window, wanted] { window->setInputs(cdaudio::systemInputs(), *wanted); });
        QObject::connect(
            window, &windows::DriveWindow::inputChosen,
            [wanted, inputPath](const QByteArray& id, const QString& description) {
                *wanted = {id, description};
                const QString failure = cdaudio::writeRememberedInput(inputPath, {id, description});
                if (!failure.isEmpty())
                    print(stderr, QStringLiteral("grabeta: no se puede guardar la "
                                                 "entrada de sonido elegida: %1\n")
                                      .arg(failure));
            });
    }

    windows::Startup startup({device, boxes, clock, yielder});
    startup.setNotices(setup.windowNotices);
    QObject::connect(&startup, &windows::Startup::mainWindowLoaded, [&](windows::MainWindow& main) {
        boxes.setOwner(&main);
        if (setup.openRecorder)
            windows::setDeckRecorder(
                main, [open = setup.openRecorder, window = driveWindow.get()](base::Failure* why) {
                    return open(window->chosenInput(), why);
                });
        windows::wireDriveWindow(*driveWindow, main, [&outputChoice](bool recording) {
            if (outputChoice) outputChoice->setHeld(recording);
        });
        QObject::connect(&main, &windows::MainWindow::unloaded, driveWindow.get(), &QWidget::close);
    });
    QObject::connect(&startup, &windows::Startup::mainWindowShown, [&](windows::MainWindow& main) {
        if (showDriveWindow || offerAdding) driveWindow->showBeside(main);
    });
    QObject::connect(&startup, &windows::Startup::noticesTold, [&] {
        if (offerAdding) driveWindow->offerAdding();
    });
    startup.begin();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    return run(argc, argv);
}
