#pragma once
// A saved list's plan, as the recording would take it, for the export from the command
// line: the program state the list restores, with its plan.

#include <QString>
#include <memory>

#include "catalogue/program_state.h"

namespace sides {

// The state of a list file with its plan in Orden and its inputs; null with the reason
// (a sentence, Spanish) when the file is no list or the list carries no plan.
std::unique_ptr<catalogue::ProgramState> listWithPlan(const QString& path, QString* error);

}  // namespace sides
