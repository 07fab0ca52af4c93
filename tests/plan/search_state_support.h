#pragma once
// Program state for a plan search: songs of the given lengths, both sides of the given
// capacity, and the total that CalculaTotales would leave.

#include <vector>

#include "catalogue/program_state.h"

namespace plan {

// Lengths in whole seconds (their milliseconds are the same length).
catalogue::ProgramState searchState(const std::vector<int>& lengths, int sideCapacity);
// Lengths in milliseconds; Segundos is their whole seconds, rounded down, as a disc's
// table of contents gives them.
catalogue::ProgramState searchStateMs(const std::vector<int>& lengthsMs, int sideCapacity);

}  // namespace plan
