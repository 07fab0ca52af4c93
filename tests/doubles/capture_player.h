#pragma once
// A player for tests that plays nothing aloud: it reads every frame it is asked to play
// from the disc, as a real player would, and keeps the samples, so a test can prove that
// a range delivered exactly its samples. The test decides how fast the play goes
// (playFrames, playToEnd); in the AtOnce pace a play runs to its end by itself through
// the event queue, right after start() returns.

#include <QString>
#include <optional>
#include <vector>

#include "cdaudio/pcm_player.h"
#include "cdaudio/tone.h"

namespace doubles {

class CapturePlayer : public cdaudio::PcmPlayer {
    Q_OBJECT
  public:
    enum class Pace { Manual, AtOnce };
    struct Range {
        cdaudio::Frames firstFrame;
        cdaudio::Frames endFrame;
        bool operator==(const Range&) const = default;
    };

    explicit CapturePlayer(Pace pace = Pace::Manual, QObject* parent = nullptr);

    void start(cdaudio::DiscSource& source, cdaudio::Frames firstFrame, cdaudio::Frames endFrame,
               double gainDb = 0.0) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void prepare(cdaudio::DiscSource& source, cdaudio::Frames firstFrame,
                 cdaudio::Frames endFrame) override;
    void dropPrepared() override { prepared_.reset(); }
    // Kept, not played: what a play was told is to follow it.
    void follow(cdaudio::DiscSource& source, cdaudio::Frames firstFrame, cdaudio::Frames endFrame,
                cdaudio::Frames gapFrames, double gainDb = 0.0) override;
    void clearFollowing() override { following_.reset(); }
    void cue(cdaudio::DiscSource& source, cdaudio::Frames firstFrame, cdaudio::Frames endFrame,
             cdaudio::Frames delayFrames, double gainDb = 0.0) override;
    // The tone is kept, not played: pullTone() takes what an output would take next.
    QString startTone(double levelDbfs) override;
    void stopTone() override;
    bool toneSounding() const override { return tone_.has_value(); }
    std::vector<std::int16_t> pullTone(std::size_t frames);
    int toneStarts() const { return toneStarts_; }
    // As an output that plays what pullTone() took: the peaks of the last pull while the
    // tone sounds, silence otherwise.
    std::optional<cdaudio::OutputPeaks> heardPeaks(std::chrono::milliseconds span) const override;
    // What startTone() answers from now on; empty: the tone sounds.
    QString toneFailure;
    bool playing() const override { return playing_; }
    bool paused() const override { return paused_; }
    // Unclaimed once a play with something to follow it has finished, or with a cue.
    cdaudio::PlayerState state() const override;

    // Plays up to frames more frames of the running play (none while paused) and
    // finishes the play after its last frame. Returns the frames played.
    std::int64_t playFrames(std::int64_t frames);
    std::int64_t playToEnd();
    // Ends the running play as failed.
    void fail(const QString& error);

    std::int64_t remainingFrames() const { return playing_ ? end_ - next_ : 0; }
    // Every sample played since construction or clear(), interleaved stereo.
    const std::vector<std::int16_t>& samples() const { return samples_; }
    void clear() { samples_.clear(); }
    const std::vector<Range>& starts() const { return starts_; }
    // The gain each start() was given, in the order of starts().
    const std::vector<double>& startGains() const { return startGains_; }
    // Every range asked to be read ahead, and the one still held for the next play.
    const std::vector<Range>& prepares() const { return prepares_; }
    const std::optional<Range>& prepared() const { return prepared_; }
    struct Following {
        Range range;
        cdaudio::Frames gapFrames;
        double gainDb = 0.0;
        bool operator==(const Following&) const = default;
    };
    // What is to follow the running play, as last told.
    const std::optional<Following>& following() const { return following_; }
    // The range cued to sound after a delay, as last told; gapFrames is the delay.
    const std::optional<Following>& cued() const { return cued_; }
    int pauses() const { return pauses_; }
    int resumes() const { return resumes_; }
    int stops() const { return stops_; }

  private:
    cdaudio::OutputPeaks tonePeaks_;
    bool readFrame(std::int64_t frame, QString* error);
    void finish(bool ok, const QString& error);

    Pace pace_;
    cdaudio::DiscSource* source_ = nullptr;
    std::vector<cdaudio::TrackInfo> toc_;
    bool playing_ = false;
    bool paused_ = false;
    std::int64_t next_ = 0;
    std::int64_t end_ = 0;
    int generation_ = 0;
    std::int32_t cachedSector_ = -1;
    std::vector<std::int16_t> sector_;
    std::vector<std::int16_t> samples_;
    std::vector<Range> starts_;
    std::vector<double> startGains_;
    std::optional<cdaudio::ToneGenerator> tone_;
    int toneStarts_ = 0;
    std::vector<Range> prepares_;
    std::optional<Range> prepared_;
    std::optional<Following> following_;
    std::optional<Following> cued_;
    int pauses_ = 0;
    int resumes_ = 0;
    int stops_ = 0;
};

}  // namespace doubles
