#include "program_rig_support.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/command_line.h"
#include "backends/sound_output.h"
#include "doubles/sound_server_support.h"
#include "monitor_recording_support.h"

namespace tape {

QString discPrompt(int disc, const QString& album) {
    const QString named = album.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(album);
    return QStringLiteral("Introduce el Cd Nº %1%2 y despues pulsa Aceptar.").arg(disc).arg(named);
}

void ProgramRig::SetUp() {
    const QString unavailable = monitorUnavailableReason();
    if (!unavailable.isEmpty()) {
        SKIP_WITHOUT_SOUND_SERVER("no sound to record: "
                                  << unavailable.toStdString()
                                  << "; scripts/pulse-null-sink.sh sets up the PulseAudio null "
                                     "sink "
                                  << NullSink);
    }
    ASSERT_EQ(cdaudio::systemOutputs().value(0).id, QByteArray(NullSink))
        << "the program plays to the default output; scripts/pulse-null-sink.sh makes " << NullSink
        << " the default";
    ASSERT_TRUE(dir_.isValid());
    shots_ = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots_);
    clock_.start();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setQuitOnLastWindowClosed(false);
}

void ProgramRig::TearDown() {
    watch_.reset();
    // The program's own way out, if the test stopped before it.
    if (main_ != nullptr && main_->isVisible()) main_->close();
    settle();
    startup_.reset();
    drive_.reset();
    outputChoice_.reset();
    setup_.device.reset();
}

void ProgramRig::startProgram(const QStringList& drives,
                              const std::function<void(windows::StartupWindow&)>& afterLoad,
                              const QStringList& options) {
    QStringList arguments{QStringLiteral("grabeta")};
    for (const QString& path : drives) arguments << QStringLiteral("--drive") << path;
    arguments << options;
    const app::CommandLine commandLine = app::parseCommandLine(arguments);
    ASSERT_FALSE(commandLine.exits()) << commandLine.text.toStdString();
    setup_ = cdaudio::createDevice(commandLine.deviceRequest());
    ASSERT_NE(setup_.device, nullptr) << setup_.error.toStdString();
    // A notice here would mean a player that only keeps time.
    ASSERT_TRUE(setup_.notices.isEmpty()) << setup_.notices.join(QLatin1Char('\n')).toStdString();
    device_ = setup_.device.get();
    ASSERT_EQ(device_->changer().count(), drives.size());

    drive_ = std::make_unique<windows::DriveWindow>(device_->changer());
    // As main() does: the output named for the run follows the server's list of outputs,
    // held while a recording runs.
    if (setup_.chooseOutput) {
        outputChoice_ = std::make_unique<cdaudio::OutputChoice>(
            cdaudio::systemOutputs, setup_.chooseOutput, setup_.outputs, setup_.outputId,
            cdaudio::SoundOutput{setup_.outputId, {}});
        cdaudio::OutputChoice* choice = outputChoice_.get();
        cdaudio::watchOutputs(choice, [choice] { choice->refresh(); });
    }
    startup_ = std::make_unique<windows::Startup>(
        windows::MainWindowServices{*device_, boxes_, timeOfDay_, yielder_});
    QObject::connect(
        startup_.get(), &windows::Startup::mainWindowLoaded, [this](windows::MainWindow& main) {
            boxes_.setOwner(&main);
            windows::wireDriveWindow(*drive_, main, [this](bool recording) {
                if (outputChoice_) outputChoice_->setHeld(recording);
            });
            QObject::connect(&main, &windows::MainWindow::unloaded, drive_.get(), &QWidget::close);
        });
    QObject::connect(
        startup_.get(), &windows::Startup::mainWindowShown, [this](windows::MainWindow& main) {
            drive_->move(main.frameGeometry().right() + 12, main.frameGeometry().top());
            drive_->show();
        });
    startup_->begin();
    windows::StartupWindow* inicio = startup_->startupWindow();
    ASSERT_NE(inicio, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(inicio));
    // The window's own ticks, driven here instead of by its 500 ms timer.
    inicio->timer1().stop();
    inicio->Timer1_Timer();
    ASSERT_NE(startup_->mainWindow(), nullptr);
    EXPECT_FALSE(startup_->mainWindow()->isVisible());
    if (afterLoad) afterLoad(*inicio);
    inicio->Timer1_Timer();
    inicio->Timer1_Timer();
    inicio->Timer1_Timer();
    main_ = startup_->mainWindow();
    ASSERT_TRUE(main_->isVisible());
    ASSERT_TRUE(drive_->isVisible());
    main_->activateWindow();
    QApplication::setActiveWindow(main_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
    settle();
}

void ProgramRig::settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

bool ProgramRig::waitFor(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
    return done();
}

const catalogue::Cancion& ProgramRig::plannedSong(int position) {
    catalogue::ProgramState& s = state();
    return s.Canciones(s.Orden(position));
}

void ProgramRig::activateMain() {
    if (QApplication::activeWindow() == main_) return;
    main_->activateWindow();
    QApplication::setActiveWindow(main_);
    (void)QTest::qWaitForWindowActive(main_);
}

void ProgramRig::click(QWidget& target) {
    activateMain();
    QTest::mouseClick(&target, Qt::LeftButton);
    settle();
}

void ProgramRig::click(const char* name) {
    click(widget<QWidget>(name));
}

void ProgramRig::type(const char* name, const QString& text) {
    auto& box = widget<QLineEdit>(name);
    click(box);
    ASSERT_TRUE(box.hasFocus()) << name;
    QTest::keyClicks(&box, text);
    settle();
}

void ProgramRig::insertDisc(int index) {
    auto& discs = support::child<QTreeWidget>(*drive_, "Discos");
    QTreeWidgetItem* item = discs.topLevelItem(index);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(discs.viewport(), Qt::LeftButton, {}, discs.visualItemRect(item).center());
    auto& introducir = support::child<QPushButton>(*drive_, "Introducir");
    if (introducir.isEnabled()) QTest::mouseClick(&introducir, Qt::LeftButton);
    ASSERT_EQ(device_->changer().inDrive(), index);
}

int ProgramRig::insertDiscAskedFor(const Prompt& prompt, std::size_t maxPrompts) {
    static const QRegularExpression discAsked(
        QStringLiteral("^Introduce el Cd Nº (\\d+)( \\(«.*»\\))? y despues pulsa Aceptar\\.$"));
    if (answerer_->prompts().size() > maxPrompts) {
        qFatal("the program keeps asking: %s", qPrintable(prompt.text));
    }
    const QRegularExpressionMatch disc = discAsked.match(prompt.text);
    if (!disc.hasMatch()) return 0;
    const int number = disc.captured(1).toInt();
    insertDisc(number - 1);
    return number;
}

void ProgramRig::screenshot(const QString& name, QWidget* box) {
    const QPixmap main = main_->grab();
    const QPixmap drive = drive_->grab();
    const QPixmap prompt = box != nullptr ? box->grab() : QPixmap();
    const int right = std::max(drive.width(), prompt.width());
    QPixmap sheet(main.width() + 12 + right,
                  std::max(main.height(), drive.height() + 12 + prompt.height()));
    sheet.fill(Qt::darkGray);
    QPainter painter(&sheet);
    painter.drawPixmap(0, 0, main);
    painter.drawPixmap(main.width() + 12, 0, drive);
    if (!prompt.isNull()) painter.drawPixmap(main.width() + 12, drive.height() + 12, prompt);
    painter.end();
    sheet.save(shots_ + QLatin1Char('/') + shotPrefix_ + name + QStringLiteral(".png"));
}

qint64 ProgramRig::promptsOpenBefore(int position) const {
    qint64 open = 0;
    for (std::size_t i = prompted_; i < answerer_->prompts().size(); ++i) {
        const Prompt& p = answerer_->prompts()[i];
        if (p.position == position) open += p.openMs();
    }
    return open;
}

}  // namespace tape
