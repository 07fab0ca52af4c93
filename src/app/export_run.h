#pragma once
// --export-sides: the sides of a saved list's plan written as audio files, with no window.

#include <QString>

#include "app/command_line.h"

namespace app {

// Exports as the command line asks (needs a QApplication: the plan is made in a window
// that is never shown); the exit status (0 when every side with songs was
// written, 2 otherwise) and, on failure, the one line for standard error.
int runExport(const CommandLine& commandLine, QString* errorLine);

}  // namespace app
