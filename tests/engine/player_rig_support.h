#pragma once
// The engine's player over fake outputs "deck" (the default) and "other" that count what
// they play with the quirks given, on the test's manual clock, stepped a millisecond at a
// time; each step first lets the readers do what they can, so nothing races them.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "cdaudio/synthetic_disc.h"
#include "doubles/fake_sink.h"
#include "doubles/manual_playback_clock.h"
#include "engine/engine_player.h"

namespace engine_test {

struct End {
    bool ok;
    QString error;
    std::int64_t atMs;
};

class PlayerRig {
  public:
    explicit PlayerRig(doubles::CountQuirks quirks = {});

    // Steps ms milliseconds; atMs is called after each with the milliseconds stepped.
    void run(std::int64_t ms, const std::function<void(std::int64_t)>& atMs = {});
    // Runs until done() holds, for at most ms.
    bool runUntil(const std::function<bool()>& done, std::int64_t ms);
    void settleReads() const;
    doubles::FakeSink& output() const { return *outputs_->current(); }
    std::int64_t nowMs() const { return clock_->nowMs(); }

    // Three tracks of 8 s.
    cdaudio::SyntheticDisc disc{QStringLiteral("Tonos"), 1,
                                cdaudio::SyntheticDisc::audioTracks({600, 600, 600})};
    doubles::ManualPlaybackClock* clock_ = nullptr;
    doubles::FakeSinks* outputs_ = nullptr;
    std::unique_ptr<engine::EnginePlayer> player;
    std::vector<End> ends;
    std::vector<QString> unclaimed;
};

// Frames [from, from + frames) of interleaved stereo samples, as far as they go.
std::vector<std::int16_t> slice(const std::vector<std::int16_t>& s, std::int64_t from,
                                std::int64_t frames);
bool silent(const std::vector<std::int16_t>& s);

}  // namespace engine_test
