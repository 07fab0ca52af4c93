// Two windows of the program on one account, each in a process of its own: whichever
// closes first, and when either is killed, both lists are there afterwards, and a new
// window brings back either one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <functional>
#include <iostream>
#include <string>

#include "list_window_support.h"

namespace {

using support::Discs;
using support::ListWindow;

const char* const FolderVariable = "GRABETA_TEST_LIST_FOLDER";

// One window of the program in a process of its own, told what to do through its input:
// "add N" imports disc N as the user does, "close" closes the window and ends.
class WindowProcess {
  public:
    explicit WindowProcess(const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(FolderVariable), folder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=ListOwnerChild.DISABLED_Window")});
        EXPECT_TRUE(process_.waitForStarted());
        (void)answer("ready");
    }
    ~WindowProcess() {
        if (process_.state() != QProcess::NotRunning) kill();
    }
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;

    // The song count after the command.
    int add(int disc) { return answer(QStringLiteral("add %1").arg(disc), "songs").toInt(); }
    void close() {
        (void)answer(QStringLiteral("close"), "closed");
        EXPECT_TRUE(process_.waitForFinished());
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
    }
    void kill() {
        process_.kill();  // SIGKILL
        EXPECT_TRUE(process_.waitForFinished());
    }

  private:
    QString answer(const QString& command, const char* word) {
        process_.write((command + QLatin1Char('\n')).toUtf8());
        return answer(word);
    }
    // The rest of the first line of the child's output that starts with word (the test
    // framework writes lines of its own).
    QString answer(const char* word) {
        const QByteArray start = QByteArray(word) + ' ';
        for (;;) {
            while (!process_.canReadLine())
                if (!process_.waitForReadyRead(20000)) {
                    ADD_FAILURE() << "no \"" << word << "\" from the window";
                    return {};
                }
            const QByteArray line = process_.readLine().trimmed() + ' ';
            if (line.startsWith(start)) return QString::fromUtf8(line.mid(start.size()).trimmed());
        }
    }

    QProcess process_;
};

// The window of a child process (see WindowProcess); run only by the tests below.
TEST(ListOwnerChild, DISABLED_Window) {
    const QString folder = qEnvironmentVariable(FolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    auto w = std::make_unique<ListWindow>(folder);
    std::cout << "ready " << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("add ", 0) == 0) {
            w->cd.insert(Discs.at(std::stoul(line.substr(4))));
            w->widget<QPushButton>("Añadir").click();
            std::cout << "songs " << w->state().NumCanciones << std::endl;
        } else if (line == "close") {
            w->window->close();
            w.reset();
            std::cout << "closed " << std::endl;
            return;
        }
    }
}

int songsIn(const QString& path) {
    const lists::ReadOutcome outcome = lists::readListFile(path);
    return outcome.list ? static_cast<int>(outcome.list->songs.size()) : -1;
}

TEST(ListOwners, TwoWindowsKeepBothListsHoweverTheyEnd) {
    struct Ending {
        const char* how;
        std::function<void(WindowProcess& a, WindowProcess& b)> end;
    };
    const Ending endings[] = {
        {"A closes, then B",
         [](WindowProcess& a, WindowProcess& b) {
             a.close();
             b.close();
         }},
        {"B closes, then A",
         [](WindowProcess& a, WindowProcess& b) {
             b.close();
             a.close();
         }},
        {"A is killed, B closes",
         [](WindowProcess& a, WindowProcess& b) {
             a.kill();
             b.close();
         }},
        {"B is killed, A closes",
         [](WindowProcess& a, WindowProcess& b) {
             b.kill();
             a.close();
         }},
        {"both are killed",
         [](WindowProcess& a, WindowProcess& b) {
             a.kill();
             b.kill();
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.how);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        {
            WindowProcess a(folder.path());
            ASSERT_EQ(a.add(0), 4);
            WindowProcess b(folder.path());
            ASSERT_EQ(b.add(1), 3);
            // A's list changes after B has saved its own, by more than the few milliseconds
            // in which the file system's times may fall together (they follow its coarse
            // clock): the newer list is the one saved later.
            QThread::msleep(30);
            ASSERT_EQ(a.add(1), 7);
            ending.end(a, b);
        }
        const QStringList files = lists::lastListFiles(folder.path());
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(songsIn(files[0]), 7);
        EXPECT_EQ(songsIn(files[1]), 3);

        // A new window offers both, A's (the newer) first, and brings back either.
        ListWindow c(folder.path());
        c.show();
        c.chooser.answer(1);
        QTest::keyClick(c.window.get(), Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(c.chooser.offered.size(), 1U);
        const QStringList lines = c.chooser.offered[0].lines;
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].contains(QStringLiteral(": 7 canciones, 63 : 42")))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral(": 3 canciones, 27 : 35")))
            << lines[1].toStdString();
        EXPECT_EQ(c.state().NumCanciones, 3);
        // The window's own list now, B's, is marked as this window's; the order is
        // still that of the saves, as bringing a list back writes nothing.
        c.chooser.answer(0);
        c.boxes.answer(forms::Answer::Yes);
        QTest::keyClick(c.window.get(), Qt::Key_R, Qt::ControlModifier);
        ASSERT_EQ(c.chooser.offered.size(), 2U);
        EXPECT_EQ(c.chooser.offered[1].lines,
                  (QStringList{lines[0], lines[1] + QStringLiteral(" (esta ventana)")}));
        EXPECT_EQ(c.state().NumCanciones, 7);
        // Going on with A's list writes over A's file only, its lock taken over.
        c.widget<QRadioButton>("Option4").click();
        EXPECT_EQ(lists::lastListFiles(folder.path()).size(), 2);
        EXPECT_EQ(c.keeper().lastListPath(), files[0]);
        EXPECT_EQ(lists::readListFile(files[0]).list->settings.tape, 4);
        EXPECT_EQ(songsIn(files[1]), 3);
    }
}

}  // namespace
