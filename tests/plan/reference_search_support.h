#pragma once
// The plan search written as plainly as possible, to hold the real one against (in the
// same frames, every length read from the songs anew): no
// bounds, no precomputed tables, every rule spelled out where it applies. It can visit
// each set of songs once in ascending order, as the real search does, or every ordering
// of them, as a search that fills side A position by position with any song not yet
// placed would.

#include "catalogue/program_state.h"
#include "plan/plan_search.h"

namespace plan {

enum class ReferenceVisit { AscendingSets, EveryOrdering };

SearchResult referenceBuscaConSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                                       SearchMemory& memory, ReferenceVisit visit);
SearchResult referenceBuscaSinSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                                       SearchMemory& memory, ReferenceVisit visit);

}  // namespace plan
