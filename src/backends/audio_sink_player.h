#pragma once
// Plays ranges of a disc to a sound output through QAudioSink, to the sample. Each range
// is read in a worker thread (ParanoiaReader) into a FrameRing, and a short timer on the
// GUI thread pushes what the sink has room for.
//
// One sound stream carries a whole run of plays: a play that is followed (follow()) goes
// on in the same stream with exactly the silence asked for and then the next range, so
// the silences between songs are counted in samples, never timed. A range cued while no
// play runs (cue()) is placed on the stream's own clock. The stream is kept fed with
// silence while nothing is left to play, and closes a minute after the last play has
// been heard. A play counts as finished once the stream has played its last frame
// out, not when its last frame has been handed over: the sink holds a quarter of a second
// ahead of what is heard.
//
// Frames of data tracks and outside the disc play as silence. A sink that stops taking
// sound (a suspended or hung output) fails the play after a few seconds; a reader stuck
// in a slow read is left behind, never waited for, so that stopping is always prompt. A
// prepared range is read into its ring while no play runs, so that its play hands the
// sink its first frames at once; a following play's reader starts once the play before
// it has read its own range, so that two reads never take turns on one disc.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "backends/frame_ring.h"
#include "backends/paranoia_reader.h"
#include "cdaudio/pcm_player.h"

class QAudioSink;
class QIODevice;

namespace cdaudio {

class AudioSinkPlayer : public PcmPlayer {
    Q_OBJECT
  public:
    // A null output means the machine's default output as it is at each start.
    explicit AudioSinkPlayer(QAudioDevice output = QAudioDevice(), QObject* parent = nullptr);
    ~AudioSinkPlayer() override;

    // The output of the streams opened from now on; a stream open now stays where it is.
    void setOutputDevice(const QAudioDevice& output) { output_ = output; }

    // A play that cannot start (no sound server, a sink that fails to open) reports
    // finished(false, cause) through the event queue, never from inside start().
    void start(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void prepare(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame) override;
    void dropPrepared() override;
    void follow(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame,
                std::int64_t gapFrames) override;
    void clearFollowing() override;
    void cue(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame,
             std::int64_t delayFrames) override;
    bool playing() const override { return playing_; }
    bool paused() const override { return paused_; }

    // Frames of the running play handed to the sink so far.
    std::int64_t framesQueued() const;
    // Frames of the prepared range read ahead so far; 0 with none prepared.
    std::size_t framesPrepared() const;
    // Whether a sound stream is open now.
    bool streamOpen() const { return sink_ != nullptr; }

    // 44 100 Hz, 16-bit, stereo: the disc's own format, so nothing converts it.
    static QAudioFormat cdFormat();

  private:
    // A range on its way to the stream, with the silence that goes before it.
    struct Range {
        DiscSource* source = nullptr;
        std::int64_t first = 0;
        std::int64_t end = 0;
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ParanoiaReader> reader;  // declared after the ring it fills
        std::int64_t silence = 0;                // frames of silence still to go first
        std::int64_t queued = 0;                 // frames of the range handed to the sink
        std::int64_t endAt = -1;  // stream frame past its last one, once all are handed over
        bool heardOut = false;    // the stream has played its last frame
        bool failed = false;      // its read failed: nothing more of it goes to the sink
        bool begun = false;       // some of it, silence or sound, has gone to the sink
        // It goes on in a stream that is sounding already (it follows on, or was cued):
        // while its first frames are not read yet, the stream goes on with silence
        // rather than run dry, which would hold it up until its buffer filled again.
        bool continuous = false;
        // A cued range is to sound at this instant of the steady clock (ns); its silence
        // is set once the stream's count of what is heard can be trusted.
        std::optional<qint64> dueAtNs;
        // Read from the ring, not yet taken by the sink.
        std::vector<std::int16_t> pending;
        std::size_t pendingFrames = 0;
        std::size_t pendingOffset = 0;

        std::int64_t total() const { return end - first; }
        bool handedOver() const { return endAt >= 0; }
        bool matches(const DiscSource& s, std::int64_t f, std::int64_t e) const {
            return source == &s && first == f && end == e;
        }
    };

    void feed();
    // Hands the sink what it has room for: the current range, then the following one,
    // then silence.
    void pushFrames();
    // Returns false when the range cannot go on now (its reader is behind, or failed).
    bool pushRange(Range& range, qsizetype& room);
    // Returns the frames the sink took.
    std::size_t writeToSink(const std::int16_t* samples, std::size_t frames);
    // Hands the sink up to frames of silence, as much as it has room for at a time;
    // false when it took none.
    bool writeSilence(std::size_t frames, qsizetype& room);
    // Opens the stream for the play being started, or fails that play.
    bool openStream();
    // Opens a stream; returns why it cannot, or nothing.
    QString openSink();
    // The prepared range if it is this one, else a new one with its reader.
    std::unique_ptr<Range> takeRange(DiscSource& source, std::int64_t first, std::int64_t end);
    // Marks what the stream has played out by now, and finishes the running play once
    // its last frame is heard.
    void followHearing();
    // Moves on from the finished current range to the one that follows it.
    void finishCurrent();
    // Ends the running play now with a failure and reports it through the event queue.
    void failPlay(const QString& error);
    void postFinished(bool ok, const QString& error);
    std::unique_ptr<Range> newRange(DiscSource& source, std::int64_t first, std::int64_t end);
    void startReader(Range& range);
    // Drops every range and closes the stream; what it held unplayed is not heard.
    void release();
    void closeStream();
    void dropRange(std::unique_ptr<Range> range);
    // Lets a reader go: at once if it has ended, else once its read is over.
    void abandon(std::unique_ptr<FrameRing> ring, std::unique_ptr<ParanoiaReader> reader);
    // Fails the play once the sink has held sound for StallMs without playing any.
    bool stalled();
    std::int64_t heardFrames() const;
    // What has been heard by now, from the sink's count smoothed over its last readings:
    // each reading is some milliseconds off, as the sound server reports its progress in
    // steps, but the stream plays at a steady pace.
    std::int64_t settledHeardFrames() const;
    void noteCount();
    void forgetCount();
    // Whether the stream's count of what has been heard is past its unsteady start.
    bool countSteady() const;

    // Hands a stream that only runs out its silence over to run out on its own.
    void retireStream();

    QAudioDevice output_;
    QTimer timer_;
    // Fires when the last frame of the running play is due to be heard: the feed's own
    // interval would report the end up to that late.
    QTimer endTimer_;
    std::unique_ptr<QAudioSink> sink_;
    // The stream of the last run of plays, going on with its silence for a moment so that
    // its last frames are surely out, while a new play has a stream of its own.
    std::unique_ptr<QAudioSink> runningOut_;
    QTimer runOutTimer_;
    QIODevice* sinkInput_ = nullptr;  // owned by sink_
    std::int64_t written_ = 0;        // frames handed to the stream since it opened
    std::int64_t lastEndAt_ = 0;      // stream frame past the last range handed over
    // The running or paused play; between plays, the one that follows the finished one,
    // sounding on its own until start() takes it up.
    std::unique_ptr<Range> current_;
    std::unique_ptr<Range> next_;  // follows current_
    // Readers of ended plays still in a read, each with the ring it writes to.
    struct Abandoned {
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ParanoiaReader> reader;  // goes first
    };
    std::vector<Abandoned> abandoned_;
    // The range read ahead for the next play.
    std::unique_ptr<Range> prepared_;
    QElapsedTimer steady_;  // the clock cued ranges are due by
    // The last readings of the sink's count less the steady clock, in microseconds.
    static constexpr std::size_t CountReadings = 128;
    std::array<qint64, CountReadings> countOffsets_{};
    std::size_t countReadings_ = 0;
    qint64 countOffsetSum_ = 0;
    QElapsedTimer sinkIdle_;  // since the sink last played something
    qint64 lastProcessedUs_ = 0;
    const std::vector<std::int16_t> silence_;
    bool playing_ = false;
    bool paused_ = false;
    std::uint64_t play_ = 0;  // tells a report posted for an earlier play from the current
};

}  // namespace cdaudio
