#pragma once
// A sound test with no sound server to play to: on a developer's machine it skips, saying
// why; in CI (CI=true), where the server is part of the machine, it fails, so that a
// broken setup never passes as a run of skipped tests.
//
// The server the test runs on: scripts/with-sound-server.sh starts PulseAudio or a
// PipeWire stack (GRABETA_SOUND_SERVER), and says which in GRABETA_SOUND_SERVER_KIND.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

namespace sound_test {

inline bool inCi() {
    return qgetenv("CI").compare("true", Qt::CaseInsensitive) == 0;
}

enum class ServerKind { PulseAudio, PipeWire };

// PulseAudio unless the launcher says PipeWire.
ServerKind serverKind();
inline bool onPipeWire() {
    return serverKind() == ServerKind::PipeWire;
}

// Makes the default output stand still (it takes no sound, its monitor records nothing)
// or play on again; true when done. On PulseAudio the null sink is suspended; PipeWire's
// PulseAudio service takes that command and plays on, so there the process that moves the
// sound (GRABETA_SOUND_SERVER_PID) is stopped and continued. While it stands still on
// PipeWire, nothing that waits for the graph (pactl's commands among them) gets an answer.
bool freezeOutput(bool frozen);

// The default output frozen for as long as this lives: frozen() says whether it took.
class FrozenOutput {
  public:
    FrozenOutput() : frozen_(freezeOutput(true)) {}
    ~FrozenOutput() { freezeOutput(false); }
    FrozenOutput(const FrozenOutput&) = delete;
    FrozenOutput& operator=(const FrozenOutput&) = delete;
    bool frozen() const { return frozen_; }

  private:
    bool frozen_;
};

// pactl on the test's server: what it printed, with a space after it (never a null
// string), or a null string when it failed.
QString pactl(const QStringList& arguments);

// Runs events until done() holds or timeoutMs pass; returns done().
template <typename Done>
bool waitFor(Done done, int timeoutMs = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return done();
}

// One more null sink, at the disc's format, for as long as it lives: what is played into
// it is what its monitor records.
class NullSinkModule {
  public:
    NullSinkModule(const QByteArray& name, const QString& description);
    ~NullSinkModule() { unload(); }
    NullSinkModule(const NullSinkModule&) = delete;
    NullSinkModule& operator=(const NullSinkModule&) = delete;
    bool loaded() const { return !module_.isEmpty(); }
    void unload();

  private:
    QString module_;
};

}  // namespace sound_test

// Ends the test: SKIP_WITHOUT_SOUND_SERVER("no null sink " << name); the reason may be
// a chain of << operands.
#define SKIP_WITHOUT_SOUND_SERVER(why)                                                        \
    do {                                                                                      \
        if (::sound_test::inCi()) {                                                           \
            GTEST_FAIL() << "in CI a sound test must not skip for want of a server: " << why; \
        } else {                                                                              \
            GTEST_SKIP() << why;                                                              \
        }                                                                                     \
    } while (false)
