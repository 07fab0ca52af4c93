#pragma once
// A player that produces no sound and only keeps time: a range ends once as much time
// has passed on its clock as the range lasts. It stands in where no sound output exists,
// so the program's timing (songs, silences, the recording clock) stays as it would be.

#include <memory>

#include "cdaudio/pcm_player.h"
#include "cdaudio/playback_clock.h"

namespace cdaudio {

class ClockPlayer : public PcmPlayer {
    Q_OBJECT
  public:
    explicit ClockPlayer(std::unique_ptr<PlaybackClock> clock, QObject* parent = nullptr);

    void start(DiscSource& source, Frames firstFrame, Frames endFrame,
               double gainDb = 0.0) override;
    void pause() override;
    void resume() override;
    void stop() override;
    bool playing() const override { return playing_; }
    bool paused() const override { return paused_; }
    bool soundAvailable() const override { return false; }

    // Frames of the running play that have had their time, pauses left out.
    Frames playedFrames() const;
    PlaybackClock& clock() const { return *clock_; }

  private:
    std::int64_t playedMs() const;
    void scheduleEnd();
    void onAlarm();

    std::unique_ptr<PlaybackClock> clock_;
    bool playing_ = false;
    bool paused_ = false;
    std::int64_t frameCount_ = 0;
    std::int64_t durationMs_ = 0;
    std::int64_t heldMs_ = 0;        // time played before the last pause
    std::int64_t runningSince_ = 0;  // clock time of the last start or resume
};

}  // namespace cdaudio
