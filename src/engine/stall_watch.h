#pragma once
// Tells a hole in what an output plays from its count of frames heard: while the output
// plays, that count runs with the clock, and the lag of the clock behind it stays steady;
// every stretch in which the output stood still adds its length to the lag. A hole is the
// growth of the lag over the last moments, past a bound under what is heard as a dropout;
// a slow drift of the output's clock against this one never adds up to one. The hole is
// measured once the output moves again, or once it has stood for the limit.
//
// Plain arithmetic on readings: no clock, no output, no thread of its own.

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "cdaudio/frames.h"

namespace engine {

using cdaudio::Frames;

class StallWatch {
  public:
    // How long the output may stand still: past the steps in which a sound server reports
    // its progress, well under what is heard as a dropout.
    static constexpr std::int64_t BoundMs = 80;
    // A stall is measured until the output moves again, or this long; a run that never
    // starts to sound fails after this long too.
    static constexpr std::int64_t LimitMs = 3000;
    // The growth of the lag is taken over this window, once the count has run this long.
    static constexpr std::int64_t LagWindowMs = 2000;
    static constexpr std::int64_t SettleMs = 300;

    struct Hole {
        enum class Kind {
            Stood,         // the output stood still ms, then moved again or not
            NeverStarted,  // the run never started to sound
        };
        Kind kind = Kind::Stood;
        std::int64_t ms = 0;
        Frames at;  // the count when the output stopped
        bool operator==(const Hole&) const = default;
    };

    // A run starts: from here on its frames follow without a break. Readings before the
    // count first moves past heard are the output filling its buffer.
    void start(std::int64_t nowUs, Frames heard);
    // Nothing is watched until the next start() (a pause, an idle output).
    void stop() { watching_ = false; }
    bool watching() const { return watching_; }
    // The output says it broke off (it ran dry, or was suspended): the stretch from the
    // last reading on is measured as a stall, however short the readings show it.
    void noteBreak();
    // One reading of the count; a hole once one is measured (the watch then stops).
    std::optional<Hole> note(std::int64_t nowUs, Frames heard);
    // Stood still past the bound, being measured.
    bool standing() const { return standing_; }

  private:
    std::optional<Hole> fail(Hole hole);

    bool watching_ = false;
    bool armed_ = false;  // the output has moved since the run started
    std::int64_t startUs_ = 0;
    Frames startHeard_;
    std::int64_t armedUs_ = 0;
    std::deque<std::pair<std::int64_t, std::int64_t>> lags_;  // (when, lag) in µs
    std::int64_t lagRefUs_ = 0;
    // The largest lag while the output stood: a server that moves again may count a block
    // it plays at once, which would take that block off the hole.
    std::int64_t standingLagUs_ = 0;
    Frames lastHeard_;
    std::int64_t lastMoveUs_ = 0;
    bool standing_ = false;
    bool broke_ = false;
    Frames standingAt_;
};

}  // namespace engine
