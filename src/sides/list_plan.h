#pragma once
// A saved list's plan, as the recording would take it, for the export from the command
// line: the program state the list restores, with its plan.

#include <QString>
#include <memory>

#include "catalogue/program_state.h"
#include "lists/list_format.h"

namespace sides {

// The state of a list with its plan in Orden and its inputs; null with the reason
// (a sentence, Spanish) when the list carries no plan.
std::unique_ptr<catalogue::ProgramState> stateWithPlan(const lists::SavedList& list,
                                                       QString* error);

}  // namespace sides
