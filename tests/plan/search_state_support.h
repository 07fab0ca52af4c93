#pragma once
// Program state for a plan search: songs of the given lengths, both sides of the given
// capacity, and the total that CalculaTotales would leave.

#include <vector>

#include "catalogue/program_state.h"

namespace plan {

catalogue::ProgramState searchState(const std::vector<int>& lengths, int sideCapacity);

}  // namespace plan
