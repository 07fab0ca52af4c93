#include "plan/search_recorder_support.h"

#include "catalogue/sound_length.h"

namespace plan {

std::ostream& operator<<(std::ostream& out, const AcceptedCandidate& candidate) {
    out << "{A " << candidate.freeA << ", B " << candidate.freeB << ", Restante "
        << candidate.restante << ", songs";
    for (const std::int16_t song : candidate.songs) {
        out << ' ' << song;
    }
    return out << '}';
}

void RecordingSearchHooks::showCandidate(std::int64_t freeA, std::int64_t freeB) {
    completeLast();
    candidates_.push_back({freeA, freeB, 0, {}});
    lastIncomplete_ = true;
}

void RecordingSearchHooks::progressRefresh() {
    ++refreshes_;
    if (refreshes_ == stopAtRefresh) {
        state_.Parar = true;
    }
}

void RecordingSearchHooks::yieldEvents() {
    ++yields_;
    if (yields_ == stopAtYield) {
        state_.Parar = true;
    }
}

const std::vector<AcceptedCandidate>& RecordingSearchHooks::candidates() {
    completeLast();
    return candidates_;
}

void RecordingSearchHooks::completeLast() {
    if (!lastIncomplete_) {
        return;
    }
    AcceptedCandidate& last = candidates_.back();
    last.restante = catalogue::secondsToFrames(state_.TiempoCaraA);
    for (int position = 1; position <= state_.NumCaraA; ++position) {
        last.songs.push_back(state_.Orden(position));
        last.restante -= catalogue::songFrames(state_.Canciones(state_.Orden(position)));
    }
    lastIncomplete_ = false;
}

}  // namespace plan
