#pragma once
// Plays a range of a disc to a sound output through QAudioSink, to the sample: the
// disc is read in a worker thread (ParanoiaReader) into a FrameRing, and a short timer
// on the GUI thread pushes what the sink has room for. The play counts as finished
// once the sink reports the last frame processed, not when it falls idle, which it does
// while its buffer still holds sound. Frames of data tracks and outside the disc play
// as silence. A sink that stops taking sound (a suspended or hung output) fails the
// play after a few seconds; a reader stuck in a slow read is left behind, never waited
// for, so that stopping is always prompt. A prepared range is read into its ring while
// no play runs, so that its play hands the sink its first frames at once.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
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

    // A play that cannot start (no sound server, a sink that fails to open) reports
    // finished(false, cause) through the event queue, never from inside start().
    void start(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void prepare(DiscSource& source, std::int64_t firstFrame, std::int64_t endFrame) override;
    void dropPrepared() override;
    bool playing() const override { return playing_; }
    bool paused() const override { return paused_; }

    // Frames of the running play handed to the sink so far.
    std::int64_t framesQueued() const { return queued_; }
    // Frames of the prepared range read ahead so far; 0 with none prepared.
    std::size_t framesPrepared() const;

    // 44 100 Hz, 16-bit, stereo: the disc's own format, so nothing converts it.
    static QAudioFormat cdFormat();

  private:
    void feed();
    void pushFrames();
    // Returns the frames the sink took.
    std::size_t writeToSink(const std::int16_t* samples, std::size_t frames);
    // Ends the play now and reports it through the event queue.
    void endPlay(bool ok, const QString& error);
    void release();
    // Lets a reader go: at once if it has ended, else once its read is over.
    void abandon(std::unique_ptr<FrameRing> ring, std::unique_ptr<ParanoiaReader> reader);
    // Fails the play once the sink has held sound for StallMs without playing any.
    bool stalled();

    QAudioDevice output_;
    QTimer timer_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* sinkInput_ = nullptr;          // owned by sink_
    std::unique_ptr<QAudioSink> runningOut_;  // the sink of the play that just ended
    QTimer runOutTimer_;
    std::unique_ptr<FrameRing> ring_;
    std::unique_ptr<ParanoiaReader> reader_;  // declared after the ring it fills
    // Readers of ended plays still in a read, each with the ring it writes to.
    struct Abandoned {
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ParanoiaReader> reader;  // goes first
    };
    std::vector<Abandoned> abandoned_;
    // The range read ahead for the next play.
    struct Prepared {
        const DiscSource* source = nullptr;
        std::int64_t first = 0;
        std::int64_t end = 0;
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ParanoiaReader> reader;  // goes first
    };
    Prepared prepared_;
    QElapsedTimer sinkIdle_;  // since the sink last played something
    qint64 lastProcessedUs_ = 0;
    std::vector<std::int16_t> buffer_;
    const std::vector<std::int16_t> silence_;
    std::size_t pendingFrames_ = 0;  // read from the ring, not yet taken by the sink
    std::size_t pendingOffset_ = 0;
    std::int64_t total_ = 0;
    std::int64_t queued_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    std::uint64_t play_ = 0;  // tells a report posted for an earlier play from the current
};

}  // namespace cdaudio
