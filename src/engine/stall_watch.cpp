#include "engine/stall_watch.h"

#include <algorithm>

namespace engine {

void StallWatch::start(std::int64_t nowUs, Frames heard) {
    watching_ = true;
    armed_ = false;
    startUs_ = nowUs;
    startHeard_ = heard;
    lags_.clear();
    standing_ = false;
    broke_ = false;
}

void StallWatch::noteBreak() {
    if (watching_ && armed_) broke_ = true;
}

std::optional<StallWatch::Hole> StallWatch::fail(Hole hole) {
    watching_ = false;
    standing_ = false;
    return hole;
}

std::optional<StallWatch::Hole> StallWatch::note(std::int64_t nowUs, Frames heard) {
    if (!watching_) return std::nullopt;
    if (!armed_) {
        // The run has not started to sound yet: the output may wait for its buffer to
        // fill. Only one that never starts is stuck.
        if (heard > startHeard_) {
            armed_ = true;
            armedUs_ = nowUs;
            lastHeard_ = heard;
            lastMoveUs_ = nowUs;
            return std::nullopt;
        }
        if (nowUs - startUs_ < LimitMs * 1000) return std::nullopt;
        return fail({Hole::Kind::NeverStarted, LimitMs, heard});
    }
    const bool moved = heard != lastHeard_;
    const std::int64_t lagUs = nowUs - cdaudio::toMicroseconds(heard);
    if (!standing_ && broke_) {
        // Told, not inferred: the stall began at the last reading that moved, which may be
        // this one (the break came after what it counts). It is measured from here on, by
        // the readings to come: a count that moved up to the break does not end it.
        broke_ = false;
        standing_ = true;
        if (moved) {
            lastHeard_ = heard;
            lastMoveUs_ = nowUs;
        }
        std::int64_t reference = lastMoveUs_ - cdaudio::toMicroseconds(lastHeard_);
        for (const auto& [at, lag] : lags_) reference = std::min(reference, lag);
        lagRefUs_ = reference;
        standingLagUs_ = lagUs;
        standingAt_ = lastHeard_;
        return std::nullopt;
    }
    if (moved) {
        lastHeard_ = heard;
        lastMoveUs_ = nowUs;
    }
    const bool settled = nowUs - armedUs_ >= SettleMs * 1000;
    if (!standing_) {
        if (!settled) {
            // Early on a sound server that has just started may take its time: only an
            // output that stops moving for good is caught meanwhile.
            if (nowUs - lastMoveUs_ < LimitMs * 1000) return std::nullopt;
            return fail({Hole::Kind::Stood, (nowUs - lastMoveUs_) / 1000, heard});
        }
        while (!lags_.empty() && nowUs - lags_.front().first > LagWindowMs * 1000)
            lags_.pop_front();
        lags_.emplace_back(nowUs, lagUs);
        std::int64_t reference = lagUs;
        for (const auto& [at, lag] : lags_) reference = std::min(reference, lag);
        if (lagUs - reference <= BoundMs * 1000) return std::nullopt;
        standing_ = true;
        lagRefUs_ = reference;
        standingLagUs_ = lagUs;
        standingAt_ = heard;
        // Whether it moved up to the stand or not, the stand may go on: the readings after
        // this one tell when it is over.
        return std::nullopt;
    }
    if (!moved) standingLagUs_ = std::max(standingLagUs_, lagUs);
    const std::int64_t holeMs = (std::max(lagUs, standingLagUs_) - lagRefUs_) / 1000;
    // The output moves again, or has stood long enough: the hole is as long as it is.
    if (moved || nowUs - lastMoveUs_ >= LimitMs * 1000) {
        standing_ = false;
        lags_.clear();
        if (holeMs <= BoundMs) return std::nullopt;
        return fail({Hole::Kind::Stood, holeMs, standingAt_});
    }
    return std::nullopt;
}

}  // namespace engine
