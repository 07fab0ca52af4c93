#pragma once
// Plays ranges of a disc to a sound sink, to the sample, as one stream of sound: the
// player the device hands its plays to, over whichever sink the run has (the sound
// server, a clock for a silent run). It keeps the queue of the one Renderer; the sink pulls
// the frames on its own thread, so a window that stands still for a second holds nothing
// up. This object lives on the thread that made it (a call from any other stops the
// program); it follows what is heard on a timer of its clock, and reports on that thread.
//
// The queue holds, in stream order, Silence (the gap before a following play),
// SilenceUntil (a cued play's silence on a stream that runs) and RangeAtGain items, each
// going Waiting -> Writing -> Written -> Heard, or Failed. The first range of the queue is
// the play: Playing or Paused once a start() has claimed it, Unclaimed while it sounds on
// its own (it follows a finished play, or was cued). A play is finished once its last
// frame has been heard, not when it was handed over.
//
// A stream runs from the first play of a run to a moment after the last, through every
// silence; a pause holds it. With nothing to play it goes on with silence for a moment (a
// prompt answered at once, the next song), then closes (or, kept awake, gives way to a
// stream of silence); the next play opens it again on the output it last played on.
//
// The evidence of a hole in the tape is the sink's own: a stream killed or whose output
// went fails the play naming the output, and the stall watch follows the count of frames
// heard against the clock (a break the server tells makes it measure at once). A range
// whose frames were not read in time goes out as silence, and that too is a hole.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "cdaudio/pcm_player.h"
#include "cdaudio/playback_clock.h"
#include "cdaudio/tone.h"
#include "engine/renderer.h"
#include "engine/sound_sink.h"
#include "engine/stall_watch.h"

namespace engine {

class EnginePlayer : public cdaudio::PcmPlayer, private SinkListener {
    Q_OBJECT
  public:
    // How far ahead of what is heard the sink pulls.
    static constexpr Frames Latency{cdaudio::SampleRate / 4};

    // sound: whether what the sink plays is heard (false for a sink that only keeps time).
    EnginePlayer(std::unique_ptr<SoundSinkOpener> opener,
                 std::unique_ptr<cdaudio::PlaybackClock> clock, bool sound = true,
                 QObject* parent = nullptr);
    ~EnginePlayer() override;

    // A play that cannot start (no output, one that fails to open) reports
    // finished(false, cause) through the event queue, never from inside start().
    void start(cdaudio::DiscSource& source, Frames first, Frames end, double gainDb = 0.0) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void prepare(cdaudio::DiscSource& source, Frames first, Frames end) override;
    void dropPrepared() override;
    void follow(cdaudio::DiscSource& source, Frames first, Frames end, Frames gapLength,
                double gainDb = 0.0) override;
    void clearFollowing() override;
    void cue(cdaudio::DiscSource& source, Frames first, Frames end, Frames delayLength,
             double gainDb = 0.0) override;
    // The tone goes out on the stream's output, or opens one where the next play would.
    QString startTone(double levelDbfs) override;
    // Ends the stream at once: what it held of the tone is not heard.
    void stopTone() override;
    bool toneSounding() const override { return toneOn_ && sink_ != nullptr; }
    bool playing() const override {
        return state_ == cdaudio::PlayerState::Playing || state_ == cdaudio::PlayerState::Paused;
    }
    bool paused() const override { return state_ == cdaudio::PlayerState::Paused; }
    cdaudio::PlayerState state() const override { return state_; }
    std::optional<cdaudio::OutputGap> lastGap() const override { return lastGap_; }
    bool soundAvailable() const override { return sound_; }
    // From the renderer's peaks of the frames the sink counts as heard; nothing for a sink
    // that only keeps time (nothing is heard).
    std::optional<cdaudio::OutputPeaks> heardPeaks(std::chrono::milliseconds span) const override;
    // While on, an idle player keeps a stream of silence open (filled AwakeLatency ahead,
    // so that it costs next to nothing) once the idle moment is over: the output never
    // suspends. A play, a cue or the tone closes it and opens a stream of its own, so that
    // they sound at once. Off: an idle player closes its stream as before.
    void keepAwake(bool awake) override;
    bool keptAwake() const { return awake_ && sink_ != nullptr; }

    // The output the next stream opens on (empty: the system's default). A stream that
    // is open stays where it is, unless it is idle: then it closes, and the next play
    // opens on the new output.
    void setOutputDeviceId(const QByteArray& id);
    // The output of the open stream, else the one the next stream opens on.
    QByteArray streamDeviceId() const;
    QByteArray outputId() const override { return streamDeviceId(); }

    // Frames of the play (or of the range that sounds on its own) handed out so far.
    Frames framesQueued();
    // Frames of the prepared range read ahead so far; 0 with none prepared.
    std::size_t framesPrepared() const;
    bool streamOpen() const { return sink_ != nullptr; }
    bool streamHeld() const { return sink_ != nullptr && sink_->held(); }
    // Every reader of a queued or prepared range has done all it can for now. Lets tests
    // step a manual clock without racing the readers.
    bool readsSettled();
    SoundSink* sink() const { return sink_.get(); }

  private:
    using Item = Renderer::Item;

    void checkThread() const;
    void setState(cdaudio::PlayerState state);
    void sinkEvent(const SinkEvent& event) override;
    void onSinkEvent(std::uint64_t stream, const SinkEvent& event);
    void tick();
    void scheduleTick(std::int64_t inMs);
    // The first range of the queue: the play. Under the lock.
    static Item* play(Renderer::Queue& queue);
    // Opens the stream, or lets a held one run; returns why it cannot.
    base::Failure bringUpStream(Frames latency = Latency);
    void openAwake();
    // The same once the play's first frames are read (a stream opened before would go
    // out with silence until they are), or at once where a stream runs; a stream still
    // to open is opened by tick().
    base::Failure bringUpWhenRead();
    bool firstFramesRead(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    void closeStream();
    std::unique_ptr<Item> takeRange(cdaudio::DiscSource& source, FrameRange frames, double gainDb,
                                    bool continuous);
    std::unique_ptr<Item> newRange(cdaudio::DiscSource& source, FrameRange frames, double gainDb,
                                   bool continuous);
    // Marks what the stream has played out by now, and finishes the play once its last
    // frame is heard.
    void followHearing(Frames heard);
    void fail(const QString& error, std::optional<cdaudio::OutputGap> gap = std::nullopt);
    void postFinished(bool ok, const QString& error);
    // Drops the queue; the stream stays unless it still holds sound not yet heard, which
    // then is not heard (and true is returned).
    bool dropQueue();
    void dropItems(Renderer::Queue items);
    bool holdsUnheardSound(Renderer::Locked& locked, Frames heard) const;
    // Idle with the stream open: it goes on with silence for keepMs, then closes.
    void goIdle(std::int64_t keepMs);
    // What is heard at an instant, from the last reading: any thread.
    Frames heardAt(std::int64_t nowUs) const;
    void noteHeard(Frames heard, std::int64_t nowUs);

    std::unique_ptr<SoundSinkOpener> opener_;
    std::unique_ptr<cdaudio::PlaybackClock> clock_;
    const bool sound_;
    // What the renderer needs of what is heard, from this thread's last reading of it: a
    // reading of the sink from the sink's own thread could deadlock on its lock.
    std::atomic<std::int64_t> heardFrames_{0};
    std::atomic<std::int64_t> heardAtUs_{0};
    std::atomic<bool> heardRunning_{false};
    Renderer renderer_;
    std::unique_ptr<SoundSink> sink_;
    std::uint64_t stream_ = 0;  // tells an event of an earlier stream from the open one's
    QByteArray chosenDevice_;   // as the user chose: empty for the default
    QByteArray nextDevice_;     // where the next stream opens: the last one's output
    QString nextDeviceName_;
    std::unique_ptr<Item> prepared_;
    StallWatch watch_;
    std::optional<cdaudio::OutputGap> lastGap_;
    cdaudio::PlayerState state_ = cdaudio::PlayerState::Idle;
    std::uint64_t play_ = 0;  // tells a report posted for an earlier play from the current
    std::int64_t alarmAtMs_ = -1;
    bool idling_ = false;       // idle, the stream not closed yet
    bool openPending_ = false;  // the stream opens once the play's first frames are read
    std::int64_t openPendingSinceUs_ = 0;
    std::int64_t idleSinceUs_ = 0;
    std::int64_t idleKeepMs_ = 0;
    bool toneOn_ = false;
    bool keepAwake_ = false;  // a recording runs: the output is not to sleep
    bool awake_ = false;      // the open stream is only silence keeping it awake
};

// Opens no stream: every play fails with the cause (no sound output, and silence was not
// asked for: a silent play would leave a blank tape while the recording seems to go well).
class NoSinkOpener : public SoundSinkOpener {
  public:
    explicit NoSinkOpener(QString cause) : cause_(std::move(cause)) {}
    std::unique_ptr<SoundSink> open(const QByteArray& deviceId, FrameSource& source,
                                    SinkListener& listener, Frames latency,
                                    base::Failure* failure) override;
    base::Failure unavailable() const override {
        return base::Failure::of(base::Failure::Kind::Unsupported, cause_);
    }

  private:
    QString cause_;
};

}  // namespace engine
