#pragma once
// What each side of the tape gets, song by song, as the recording sends it to the output:
// the range of the disc, the silence before it and its gain. The recording and the
// export of the sides as audio files both read the plan through these, so that the two
// can never tell a different tape.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "catalogue/program_state.h"

namespace recording {

struct SideSong {
    int position = 0;  // in Orden
    int song = 0;      // index in the song table
    int cd = 0;        // NumCd
    int track = 0;     // Pista
    std::int32_t fromMs = 0;
    std::int32_t toMs = 0;
    // The silence before the song: the plan's, but none before a side's first song (the
    // tape turn, or the start, is silence enough).
    std::int32_t silenceBeforeMs = 0;
    double gainDb = 0.0;
    QString title;
    QString performer;
};

struct SideProgram {
    std::vector<SideSong> sideA;
    std::vector<SideSong> sideB;
};

// The silence the plan was calculated with, in milliseconds; 0 for none.
std::int32_t plannedSilenceMs(const catalogue::ProgramState& state);

// The silence before the song at a plan position, as the recording leaves it: the plan's
// silence, but none before the first song of either side.
std::int32_t silenceBeforeMs(const catalogue::ProgramState& state, int position);

// A song's gain in dB by its index in the song table; empty: every song at 0 dB.
using GainOf = std::function<double(int song)>;

// Both sides of the plan in Orden. Needs a plan (PlanPosition::planReady).
SideProgram sideProgram(const catalogue::ProgramState& state, const GainOf& gainOf = {});

}  // namespace recording
