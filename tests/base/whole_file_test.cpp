// The one writer and reader of files: a link in a file's place is replaced as a link and
// never written through, what is no regular file is refused without waiting, several
// files are replaced all at once or not at all, and a stop by a signal leaves no
// temporary file behind.
#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <functional>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every name in a folder, hidden ones too: a temporary left behind counts.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class WholeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.filePath(QStringLiteral("carpeta"));
        outside_ = dir_.filePath(QStringLiteral("importante.txt"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        put(outside_, "lo de fuera");
    }
    QString in(const QString& name) const { return QDir(folder_).filePath(name); }

    QTemporaryDir dir_;
    QString folder_;
    QString outside_;
};

// A link in the file's place, to a file outside the folder, to nothing, or to a folder:
// the link goes, the file takes its place, and what it pointed to is as it was.
TEST_F(WholeFile, ALinkInTheFilesPlaceIsReplacedNeverWrittenThrough) {
    const QString elsewhere = dir_.filePath(QStringLiteral("otra"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct {
        const char* name;
        QString target;
    } cases[] = {{"to a file outside", outside_},
                 {"to nothing", dir_.filePath(QStringLiteral("nada"))},
                 {"to a folder", elsewhere}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = in(QStringLiteral("lista.json"));
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(c.target, path));
        EXPECT_EQ(files::writeWhole(path, "nuevo"), QString());
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(bytesOf(path), "nuevo");
        EXPECT_EQ(bytesOf(outside_), "lo de fuera");
        EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("nada"))));
        EXPECT_EQ(namesIn(elsewhere), QStringList());
        EXPECT_EQ(namesIn(folder_), QStringList{QStringLiteral("lista.json")});
    }
}

// A file the user made read-only stays as it is, and so does its mode when replaced.
TEST_F(WholeFile, AProtectedFileIsRefusedAndAPrivateOneStaysPrivate) {
    const QString locked = in(QStringLiteral("bloqueada.json"));
    put(locked, "viejo");
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0444), 0);
    EXPECT_EQ(files::writeWhole(locked, "nuevo"),
              QStringLiteral("no tienes permiso para cambiar el archivo"));
    EXPECT_EQ(bytesOf(locked), "viejo");

    const QString secret = in(QStringLiteral("privada.json"));
    put(secret, "viejo");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    EXPECT_EQ(files::writeWhole(secret, "nuevo"), QString());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
    EXPECT_EQ(namesIn(folder_),
              (QStringList{QStringLiteral("bloqueada.json"), QStringLiteral("privada.json")}));
}

// What is no regular file is refused at once, never read until it ends (it never would)
// and never waited for; a file past the limit is refused too.
TEST_F(WholeFile, ReadsOnlyRegularFilesWithinALimit) {
    const QString fifo = in(QStringLiteral("tuberia"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString toZero = in(QStringLiteral("cero.json"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), toZero));
    const QString toFifo = in(QStringLiteral("a-tuberia.json"));
    ASSERT_TRUE(QFile::link(fifo, toFifo));
    const QString big = in(QStringLiteral("grande.json"));
    put(big, QByteArray(2048, 'x'));
    const QString small = in(QStringLiteral("pequeña.json"));
    put(small, "{}");

    const QString notAFile = QStringLiteral("no es un archivo normal");
    const struct {
        const char* name;
        QString path;
        QString says;  // empty: read
    } cases[] = {
        {"a file", small, {}},
        {"/dev/zero", QStringLiteral("/dev/zero"), notAFile},
        {"a link to /dev/zero", toZero, notAFile},
        {"a FIFO", fifo, notAFile},
        {"a link to a FIFO", toFifo, notAFile},
        {"a folder", folder_, QStringLiteral("es una carpeta, no un archivo")},
        {"past the limit", big, QStringLiteral("el archivo es demasiado grande")},
        {"missing", in(QStringLiteral("no.json")), QStringLiteral("el archivo ya no existe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = "antes";
        const auto start = std::chrono::steady_clock::now();
        const QString why = files::readWhole(c.path, 1024, &bytes);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (c.says.isEmpty()) {
            EXPECT_EQ(why, QString());
            EXPECT_EQ(bytes, "{}");
        } else {
            EXPECT_TRUE(why.startsWith(c.says)) << why.toStdString();
            EXPECT_TRUE(bytes.isEmpty());
        }
    }
}

// Three files staged; the third cannot take its name. The first two are back as they
// were (one replaced, one new), and no temporary is left.
TEST_F(WholeFile, ReplacesAllOrNone) {
    put(in(QStringLiteral("a")), "viejo a");
    std::vector<files::Staged> staged;
    for (const char* name : {"a", "b", "c"}) {
        QString temporary;
        ASSERT_EQ(files::writeTemporary(in(QString::fromLatin1(name)), QByteArray("nuevo ") + name,
                                        &temporary),
                  QString());
        EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QLatin1Char('.')));
        staged.push_back({temporary, in(QString::fromLatin1(name))});
    }
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("c"))));  // a folder in the third's place
    EXPECT_FALSE(files::replaceAll(staged).isEmpty());
    EXPECT_EQ(bytesOf(in(QStringLiteral("a"))), "viejo a");
    EXPECT_EQ(namesIn(folder_), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

    QDir(in(QStringLiteral("c"))).removeRecursively();
    staged.clear();
    for (const char* name : {"a", "b"}) {
        QString temporary;
        ASSERT_EQ(files::writeTemporary(in(QString::fromLatin1(name)), QByteArray("nuevo ") + name,
                                        &temporary),
                  QString());
        staged.push_back({temporary, in(QString::fromLatin1(name))});
    }
    EXPECT_EQ(files::replaceAll(staged), QString());
    EXPECT_EQ(bytesOf(in(QStringLiteral("a"))), "nuevo a");
    EXPECT_EQ(bytesOf(in(QStringLiteral("b"))), "nuevo b");
    EXPECT_EQ(namesIn(folder_), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// Only the temporaries of programs that no longer run go; a running one's (this one's),
// other hidden files, and files that only look alike stay.
TEST_F(WholeFile, RemovesOnlyTheTemporariesKilledProgramsLeft) {
    // A process that has ended: its number is free (a child waited for).
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const QString dead = QStringLiteral(".grabeta-%1-0123abcd.tmp").arg(child);
    const QString alive = QStringLiteral(".grabeta-%1-0123abcd.tmp").arg(::getpid());
    const QStringList kept = {alive, QStringLiteral(".oculto"),
                              QStringLiteral(".grabeta-x-0123abcd.tmp"),
                              QStringLiteral("Mi cinta - Cara A.flac")};
    const QStringList gone = {dead, QStringLiteral(".Mi cinta - Cara A.flac.1a2b3c")};
    for (const QString& name : kept + gone) put(in(name), "x");
    files::removeLeftTemporaries(folder_);
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(namesIn(folder_), expected);
}

// A signal while a guard lives: the temporaries go, one line, status 2.
[[noreturn]] void interruptedWhileWriting(const QString& folder, int signalNumber) {
    const files::InterruptGuard guard(QStringLiteral("grabeta: interrumpido."),
                                      QStringLiteral("grabeta: ya estaba."));
    QString temporary;
    QString failure;
    const int fd = files::openTemporary(QDir(folder).filePath(QStringLiteral("cara.flac")),
                                        &temporary, &failure);
    if (fd < 0) ::_exit(5);
    ::raise(signalNumber);
    ::_exit(6);  // not reached
}

TEST_F(WholeFile, ASignalRemovesTheTemporariesAndEndsWithOneLine) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        EXPECT_EXIT(interruptedWhileWriting(folder_, signalNumber), ::testing::ExitedWithCode(2),
                    "^grabeta: interrumpido.\n$");
        EXPECT_EQ(namesIn(folder_), QStringList());
    }
}

// Past the size limit the write fails and says so; the process is not killed, and the
// old file is as it was.
[[noreturn]] void writePastTheSizeLimit(const QString& path) {
    files::ignoreFileSizeSignal();
    const rlimit limit{1024, 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(5);
    const QString why = files::writeWhole(path, QByteArray(4096, 'x'));
    std::fputs(why.toUtf8().constData(), stderr);
    ::_exit(why.isEmpty() ? 1 : 0);
}

TEST_F(WholeFile, AFileSizeLimitIsAFailureToldNotAKill) {
    const QString path = in(QStringLiteral("lista.json"));
    put(path, "viejo");
    EXPECT_EXIT(writePastTheSizeLimit(path), ::testing::ExitedWithCode(0),
                "^el archivo es más grande de lo que el sistema deja escribir$");
    EXPECT_EQ(bytesOf(path), "viejo");
    EXPECT_EQ(namesIn(folder_), QStringList{QStringLiteral("lista.json")});
}

}  // namespace
