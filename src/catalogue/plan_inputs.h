#pragma once
// A plan describes the tape only for the inputs it was calculated from. A copy of them
// (PlanInputs) is kept when a calculation succeeds; once any of them differs, the plan is
// dropped: Play off and the grid hidden until the next successful calculation. The
// recording, too, takes the silence from that copy.

#include "catalogue/context.h"

namespace catalogue {

// The selected tape option: 1 to 3 for the standard tapes, 4 for "&Otros".
int selectedTape(const forms::MainForm& form);

// The inputs as the window holds them now.
PlanInputs planInputsNow(const ProgramState& state, const forms::MainForm& form);

// Keeps the inputs of the plan just calculated.
void notePlanInputs(Context context);

// Whether a calculated plan exists and its inputs are still those of the window.
bool planCurrent(Context context);

// No plan may be recorded until the next calculation: Play off, the grid hidden.
void dropPlan(Context context);

// A plan whose inputs have changed is dropped: Play off, the grid hidden, and it stays
// dropped even if the inputs come back, until the next calculation. Returns whether a
// current plan remains.
bool dropStalePlan(Context context);

}  // namespace catalogue
