#include "recording/side_program.h"

#include "catalogue/disc_titles.h"
#include "catalogue/time_values.h"
#include "recording/plan_position.h"

namespace recording {

std::int32_t plannedSilenceMs(const catalogue::ProgramState& state) {
    const std::optional<catalogue::PlanInputs>& planned = state.planInputs;
    if (!planned || !planned->silence) return 0;
    return catalogue::roundHalfEven32(planned->silenceSeconds * 1000.0);
}

std::int32_t silenceBeforeMs(const catalogue::ProgramState& state, int position) {
    if (position <= 1 || position == state.NumCaraA + 1) return 0;
    return plannedSilenceMs(state);
}

SideProgram sideProgram(const catalogue::ProgramState& state, const GainOf& gainOf) {
    SideProgram program;
    for (int p = 1; p <= state.NumCanciones; ++p) {
        const int index = state.Orden(p);
        const catalogue::Cancion& song = state.Canciones(index);
        const PlanPosition::Range range = PlanPosition::rangeOf(song);
        const catalogue::TrackTitles titles = catalogue::songTitles(state, song);
        SideSong side{p,
                      index,
                      song.NumCd,
                      song.Pista,
                      range.from,
                      range.to,
                      silenceBeforeMs(state, p),
                      gainOf ? gainOf(index) : 0.0,
                      titles.title,
                      titles.performer};
        (p <= state.NumCaraA ? program.sideA : program.sideB).push_back(std::move(side));
    }
    return program;
}

}  // namespace recording
