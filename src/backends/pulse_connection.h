#pragma once
// The program's one connection to the sound server (PulseAudio, or PipeWire's pulse
// service): a libpulse threaded main loop and a context on it, made on first use. It keeps
// the server's outputs (sinks) and its default one, follows them through the server's
// subscription events, and tells the watchers of the list when it changes.
//
// Threads: libpulse runs every callback on the loop's own thread with the loop's lock held.
// Members here may be called from any thread; they take the loop's lock only for as long
// as a call into libpulse takes, and never while calling out. The list of outputs is kept
// under a lock of its own, so reading it never waits for the loop.

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/failure.h"

class QObject;

namespace cdaudio {

// The loop's lock, held for a scope; on the loop's own thread, which holds it already in
// every callback, it takes nothing.
class PulseLoopLock {
  public:
    explicit PulseLoopLock(pa_threaded_mainloop* loop);
    ~PulseLoopLock() { unlock(); }
    PulseLoopLock(const PulseLoopLock&) = delete;
    PulseLoopLock& operator=(const PulseLoopLock&) = delete;
    void unlock();

  private:
    pa_threaded_mainloop* loop_;
};

// Opens every callback that runs on the loop's thread. libpulse is not built with
// ThreadSanitizer, which then does not see its lock hand over what a callback and the
// other threads share under it; this tells it (and does nothing in other builds).
class PulseCallbackScope {
  public:
    explicit PulseCallbackScope(pa_threaded_mainloop* loop);
    ~PulseCallbackScope();
    PulseCallbackScope(const PulseCallbackScope&) = delete;
    PulseCallbackScope& operator=(const PulseCallbackScope&) = delete;

  private:
    pa_threaded_mainloop* loop_;
};

// An output as the server names it: id is the sink's name (what Qt Multimedia called the
// device's id, so that a remembered choice still matches), description what the user sees.
struct PulseOutput {
    QByteArray id;
    QString description;
    // The rate the output runs at, as far as the server lets it be known (0: not known),
    // its own volume in percent (the recording level of a deck on it; -1: not known),
    // and whether something plays on it now.
    int rateHz = 0;
    int volumePercent = -1;
    bool running = false;
    bool operator==(const PulseOutput&) const = default;
};

// Told of the server's events about sinks and streams, on the loop's thread with its lock
// held (PulseSink follows its own stream's sink and volume through it).
class PulseStreamWatcher {
  public:
    virtual ~PulseStreamWatcher() = default;
    virtual void sinkRemoved(std::uint32_t sinkIndex) = 0;
    virtual void sinkInputChanged(std::uint32_t inputIndex) = 0;
};

class PulseConnection {
  public:
    // The connection, made (or made again, after the server went away) when there is none.
    // Null with the reason when no server answers; that is known within a few
    // milliseconds when none runs, and within ConnectTimeoutMs when one hangs. A server is
    // never started for it.
    static std::shared_ptr<PulseConnection> shared(base::Failure* failure = nullptr);
    static constexpr int ConnectTimeoutMs = 2000;
    // A connection of its own to the server at that address (libpulse's form; empty: the
    // user's server), shared with no one.
    static std::shared_ptr<PulseConnection> connectTo(const QByteArray& server,
                                                      base::Failure* failure);

    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // The outputs, the default first, the others in the server's order. Any thread.
    QList<PulseOutput> outputs() const;
    // The description of the output of that id; empty when it is not listed.
    QString descriptionOf(const QByteArray& id) const;
    // The inputs (sources, the outputs' monitors among them) in the same shape, the
    // default first. Any thread.
    QList<PulseOutput> inputs() const;
    QString inputDescriptionOf(const QByteArray& id) const;
    // The output of that id as last listed (empty id: the default); nullopt when it is not
    // listed.
    std::optional<PulseOutput> output(const QByteArray& id) const;
    // Whether the server is PipeWire's pulse service.
    bool pipeWire() const { return pipeWire_.load(); }
    // With the loop's lock held: a watcher of the server's events, until removed.
    void addStreamWatcher(PulseStreamWatcher* watcher);
    void removeStreamWatcher(PulseStreamWatcher* watcher);
    // With the loop's lock held: lists the outputs again. A stream that starts makes its
    // output run, which PipeWire's pulse service does not always send an event for.
    void refreshOutputs() { refresh(); }
    // Whether the context still talks to the server. Takes no lock of the loop's.
    bool alive() const { return alive_.load(); }

    pa_threaded_mainloop* loop() const { return loop_; }
    pa_context* context() const { return context_; }

    // With the loop's lock held (or on the loop's thread): waits until done() holds or
    // timeoutMs pass, letting the loop run meanwhile; returns done(). Callbacks that change
    // what done() reads must call signal().
    bool waitUntil(const std::function<bool()>& done, int timeoutMs);
    void signal();

    // Calls changed on context's thread whenever the list of outputs changes, for as long
    // as context lives. Watchers stay registered across connections: one made later (the
    // server started after the program) tells them too. A change of the inputs tells them
    // as well.
    static void watch(QObject* context, std::function<void()> changed);

  private:
    PulseConnection();
    bool connect(const QByteArray& server, base::Failure* failure);
    void refresh();
    void listed();
    void refreshInputs();
    void listedInputs();
    static void contextState(pa_context* context, void* self);
    static void subscribed(pa_context* context, pa_subscription_event_type_t type,
                           std::uint32_t index, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    std::atomic<bool> alive_{false};

    // Of the loop's thread only: a refresh under way, and what it has gathered.
    int pending_ = 0;
    bool refreshAgain_ = false;
    QByteArray gatheredDefault_;
    std::uint32_t gatheredDefaultRate_ = 0;
    QList<PulseOutput> gathered_;
    std::vector<bool> gatheredFixed_;  // each output: loaded at a rate of its own
    std::vector<PulseStreamWatcher*> streamWatchers_;
    std::atomic<bool> pipeWire_{false};

    mutable std::mutex listMutex_;
    QList<PulseOutput> outputs_;  // the default first
    bool listedOnce_ = false;

    // The same for the inputs: of the loop's thread, then under listMutex_.
    int pendingInputs_ = 0;
    bool refreshInputsAgain_ = false;
    QByteArray gatheredDefaultInput_;
    QList<PulseOutput> gatheredInputs_;
    QList<PulseOutput> inputs_;
    bool inputsListedOnce_ = false;
};

}  // namespace cdaudio
