#pragma once
// Plays ranges of a disc to a sound output, to the sample, as one stream of sound fed
// from a queue of segments. Each range is read in a worker thread (ParanoiaReader) into
// a FrameRing; a timer of the player's clock hands the output what it has room for.
//
// The stream (SoundStream) owns the output and counts the frames written to it and
// heard from it. The queue holds, in stream order:
//   Silence       n frames of silence, counted in samples (the gap before a following play)
//   SilenceUntil  silence up to an instant of the player's clock (a cued play)
//   Range         frames [first, end) of a disc, through its own GainStage
// While no play runs the stream may carry the reference tone instead, and nothing else.
// and each segment moves through its phases Waiting -> Writing -> Written -> Heard, or
// ends Failed. The first Range of the queue is the play: Playing or Paused once a start()
// has claimed it, Unclaimed while it sounds on its own (it follows a finished play, or
// was cued). A play is finished once the stream has played its last frame out, not when
// its last frame has been handed over: the output holds a quarter of a second ahead.
//
// One stream carries a whole recording: while nothing is queued the stream is suspended,
// not fed, and the next play resumes it; it opens again only after an output fails or a
// stop() cut off sound it still held, and then on the device it last played on.
//
// An output that stands still while a play or a counted silence goes to it leaves a hole
// in what is recorded from it: a stall of more than StallBoundMs fails that play (or the
// unclaimed range) with the length of the hole, measured once the output moves again.
//
// Frames of data tracks and outside the disc play as silence. A reader stuck in a slow
// read is left behind, never waited for, so that stopping is always prompt. A prepared
// range is read into its ring while no play runs; a following range's reader starts once
// the range before it has been read, so that two reads never take turns on one disc.
//
// All of it lives on the thread that made the player; a call from any other stops the
// program.

#include <QByteArray>
#include <QString>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "backends/frame_ring.h"
#include "backends/paranoia_reader.h"
#include "cdaudio/gain_stage.h"
#include "cdaudio/pcm_output.h"
#include "cdaudio/pcm_player.h"
#include "cdaudio/playback_clock.h"
#include "cdaudio/tone.h"

namespace cdaudio {

// The stream of sound of a run of plays: its output, what went in and what was heard.
class SoundStream {
  public:
    enum class Phase { Closed, Running, Suspended };

    // How far the output's buffer runs ahead of what is heard. Long enough to ride out a
    // busy moment of the GUI thread, short enough to start and stop promptly.
    static constexpr std::int64_t BufferFrames = SampleRate / 4;

    explicit SoundStream(PcmOutputOpener& opener) : opener_(opener) {}
    // Opens on the device with this id (empty: the default); returns why it cannot, or
    // sets deviceGone where no device has that id any more.
    QString open(const QByteArray& deviceId, bool* deviceGone);
    void close();
    void suspend();
    void resume(std::int64_t nowUs);

    Phase phase() const { return phase_; }
    bool isOpen() const { return phase_ != Phase::Closed; }
    PcmOutput& output() const { return *output_; }
    std::int64_t framesFree() const;
    // Returns the frames taken.
    std::int64_t write(const std::int16_t* samples, std::int64_t frames);
    std::int64_t written() const { return written_; }
    std::int64_t heard() const;
    // Between these, heard() gives the output's count as it was at the first: each reading
    // goes into the sound library under its lock, and one serves all a feed of the output
    // needs to know.
    void holdCount();
    void releaseCount() { countHeld_ = false; }
    // The output's count of what is heard is past its unsteady start: at the start of a
    // stream it counts what it has taken in, not yet what it has played out.
    bool countSteady() const;
    // What has been heard by now, from the output's count smoothed over its last
    // readings: each reading is some milliseconds off, as a sound server reports its
    // progress in steps, but the stream plays at a steady pace.
    std::int64_t settledHeard(std::int64_t nowUs) const;
    void noteCount(std::int64_t nowUs);

  private:
    void forgetCount();

    PcmOutputOpener& opener_;
    std::unique_ptr<PcmOutput> output_;
    Phase phase_ = Phase::Closed;
    std::int64_t written_ = 0;
    bool countHeld_ = false;
    std::int64_t heldCount_ = 0;
    // The readings of the output's count less the clock of the last CountWindowUs, in
    // microseconds: the output's clock may drift from this one, so older ones are off.
    static constexpr std::int64_t CountWindowUs = 1300000;
    std::deque<std::pair<std::int64_t, std::int64_t>> countOffsets_;  // (when, offset)
    std::int64_t countOffsetSum_ = 0;
    std::int64_t resumedAtUs_ = -1;
    static constexpr std::int64_t ResumeSettleUs = 150000;
};

class StreamPlayer : public PcmPlayer {
    Q_OBJECT
  public:
    // How long the output may stand still while a play or its silence goes to it: past
    // the steps in which a sound server reports its progress, well under what is heard
    // as a dropout.
    static constexpr std::int64_t StallBoundMs = 80;
    // A stall is measured until the output moves again, or this long.
    static constexpr std::int64_t StallLimitMs = 3000;
    // The growth of the lag is taken over this window, once the count has settled for
    // this long after the run started to sound.
    static constexpr std::int64_t LagWindowMs = 2000;
    static constexpr std::int64_t LagSettleMs = 300;

    StreamPlayer(std::unique_ptr<PcmOutputOpener> opener, std::unique_ptr<PlaybackClock> clock,
                 QObject* parent = nullptr);
    ~StreamPlayer() override;

    // A play that cannot start (no output, one that fails to open) reports
    // finished(false, cause) through the event queue, never from inside start().
    void start(DiscSource& source, Frames first, Frames end, double gainDb = 0.0) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void prepare(DiscSource& source, Frames first, Frames end) override;
    void dropPrepared() override;
    void follow(DiscSource& source, Frames first, Frames end, Frames gapLength,
                double gainDb = 0.0) override;
    void clearFollowing() override;
    void cue(DiscSource& source, Frames first, Frames end, Frames delayLength,
             double gainDb = 0.0) override;
    // The tone goes out on the stream's device, or opens one where the next play would.
    QString startTone(double levelDbfs) override;
    // Ends the stream at once: what it held of the tone is not heard.
    void stopTone() override;
    bool toneSounding() const override { return tone_ != nullptr && stream_.isOpen(); }
    bool playing() const override {
        return state_ == PlayerState::Playing || state_ == PlayerState::Paused;
    }
    bool paused() const override { return state_ == PlayerState::Paused; }
    PlayerState state() const override { return state_; }
    std::optional<OutputGap> lastGap() const override { return lastGap_; }

    // The device the next stream opens on (empty: the system's default). A stream that
    // is open stays where it is, unless it is idle: then it closes, and the next play
    // opens on the new device.
    void setOutputDeviceId(const QByteArray& id);
    // The device of the open stream, else the one the next stream opens on.
    QByteArray streamDeviceId() const;

    // Frames of the running play handed to the output so far.
    std::int64_t framesQueued() const;
    // Frames of the prepared range read ahead so far; 0 with none prepared.
    std::size_t framesPrepared() const;
    bool streamOpen() const { return stream_.isOpen(); }
    bool streamSuspended() const { return stream_.phase() == SoundStream::Phase::Suspended; }
    // Every reader of a queued or prepared range has done all it can for now: its range
    // is read, it waits for room in its ring, or it failed. Lets tests step a manual clock without
    // racing the readers.
    bool readsSettled() const;

  private:
    struct Segment {
        enum class Kind { Silence, SilenceUntil, Range };
        enum class Phase { Waiting, Writing, Written, Heard, Failed };
        Kind kind = Kind::Range;
        Phase phase = Phase::Waiting;
        std::int64_t silence = 0;  // Silence: frames still to write
        std::int64_t dueAtUs = 0;  // SilenceUntil: the instant the range after it sounds
        // Range:
        DiscSource* source = nullptr;
        std::int64_t first = 0;
        std::int64_t end = 0;
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ParanoiaReader> reader;  // declared after the ring it fills
        // The ring holds the disc's own frames (a prepared range is read before its gain
        // is known); the gain is applied as they are handed to the output.
        GainStage gain;
        std::int64_t queued = 0;    // frames handed to the output
        std::int64_t startAt = -1;  // stream frame of its first frame
        std::int64_t endAt = -1;    // stream frame past its last one
        // It goes on in a stream that is sounding already (it follows on, or was cued):
        // while its first frames are not read yet, the stream goes on with silence
        // rather than run dry, which would hold it up until its buffer filled again.
        bool continuous = false;
        // Read from the ring, not yet taken by the output.
        std::vector<std::int16_t> pending;
        std::size_t pendingFrames = 0;
        std::size_t pendingOffset = 0;

        std::int64_t total() const { return end - first; }
        bool sameRange(const DiscSource& s, std::int64_t f, std::int64_t e) const {
            return kind == Kind::Range && source == &s && first == f && end == e;
        }
        bool matches(const DiscSource& s, std::int64_t f, std::int64_t e, double g) const {
            return sameRange(s, f, e) && gain.gainDb() == g;
        }
    };
    using Queue = std::deque<std::unique_ptr<Segment>>;

    void checkThread() const;
    void setState(PlayerState state);
    void tick();
    void scheduleTick(std::int64_t intervalMs);
    // The first Range of the queue: the play.
    Segment* play() const;
    // Hands the output what it has room for: the queue in order, then silence.
    void writeQueue();
    void writeTone();
    // Returns false when the segment cannot go on now (its reader is behind).
    bool writeSegment(Segment& segment, std::int64_t& room);
    bool writeRange(Segment& range, std::int64_t& room);
    // Hands the output up to frames of silence, as much as it has room for at a time;
    // false when it took none.
    bool writeSilence(std::int64_t frames, std::int64_t& room);
    // The first frame of a run (after a start, a resume or a cue) has gone to the output.
    void noteFirstWrite();
    // Opens the stream, or resumes it; returns why it cannot.
    QString bringUpStream();
    std::unique_ptr<Segment> takeRange(DiscSource& source, std::int64_t first, std::int64_t end,
                                       double gainDb);
    std::unique_ptr<Segment> newRange(DiscSource& source, std::int64_t first, std::int64_t end,
                                      double gainDb);
    void startReader(Segment& range);
    // Marks what the stream has played out by now, and finishes the play once its last
    // frame is heard.
    void followHearing();
    // Fails the play (or the unclaimed range) when the output has stood still too long.
    bool checkStall();
    void noteStallPlace(std::int64_t heard);
    // Ends the play, or the unclaimed range, with a failure.
    void fail(const QString& error, std::optional<OutputGap> gap = std::nullopt);
    void postFinished(bool ok, const QString& error);
    // Drops the queue; the stream stays unless it still holds sound not yet heard,
    // which then is not heard; thenWait suspends a stream that stays.
    void dropQueue(bool thenWait);
    void clearQueue();
    void closeStream();
    // Keeps an idle stream going a moment, then suspends it once it has played out
    // nearly all it holds.
    void idle();
    void dropSegment(std::unique_ptr<Segment> segment);
    // Lets a reader go: at once if it has ended, else once its read is over.
    void abandon(std::unique_ptr<FrameRing> ring, std::unique_ptr<ParanoiaReader> reader);
    // A ring no reader fills any more serves a range to come.
    void keepRing(std::unique_ptr<FrameRing> ring);
    // Whether the output still holds frames of a range that have not been heard.
    bool holdsUnheardSound() const;

    std::unique_ptr<PcmOutputOpener> opener_;
    std::unique_ptr<PlaybackClock> clock_;
    SoundStream stream_;
    QByteArray chosenDevice_;  // as the user chose: empty for the default
    QByteArray nextDevice_;    // where the next stream opens: the last one's device
    QString nextDeviceName_;
    Queue queue_;
    std::unique_ptr<Segment> prepared_;
    struct Abandoned {
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ParanoiaReader> reader;  // goes first
    };
    std::vector<Abandoned> abandoned_;
    // Rings kept for the ranges to come, emptied as they are taken: a ring of seconds of
    // sound is a large block of fresh memory to fault in and fill with zeroes.
    std::vector<std::unique_ptr<FrameRing>> spareRings_;
    std::vector<std::vector<std::int16_t>> sparePending_;
    std::int64_t soundEndsAt_ = 0;  // stream frame past the last range handed over
    // The stall watch: armed once the output has moved since the run (re)started.
    bool watchArmed_ = false;
    std::int64_t watchFrom_ = 0;  // heard count when the run (re)started
    std::int64_t armedUs_ = 0;    // when the output was first seen to move
    std::deque<std::pair<std::int64_t, std::int64_t>> lags_;  // (when, lag) in µs
    std::int64_t lagRefUs_ = 0;                               // the lag before the stall
    // The largest lag while the output stood: a server that moves again may count a block
    // it plays at once, which would take that block off the hole.
    std::int64_t standingLagUs_ = 0;
    std::int64_t lastHeard_ = 0;      // the count when it last moved
    std::int64_t lastMoveUs_ = 0;     // when it last moved
    std::int64_t firstWriteUs_ = -1;  // first frame of the run handed over
    bool standing_ = false;           // stood still past the bound; being measured
    bool standingInSilence_ = false;
    std::optional<OutputGap> lastGap_;
    const std::vector<std::int16_t> silence_;
    PlayerState state_ = PlayerState::Idle;
    std::uint64_t play_ = 0;  // tells a report posted for an earlier play from the current
    std::int64_t alarmAtMs_ = -1;
    bool draining_ = false;  // idle, not suspended yet
    std::int64_t idleSinceUs_ = 0;
    // The reference tone, while it sounds; the stream carries nothing else then.
    std::unique_ptr<ToneGenerator> tone_;
    std::vector<std::int16_t> toneBuffer_;
    std::size_t tonePending_ = 0;  // frames of the buffer not yet taken, from toneOffset_
    std::size_t toneOffset_ = 0;
};

}  // namespace cdaudio
