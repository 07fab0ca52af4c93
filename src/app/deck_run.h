#pragma once
// --export-deck-test and --analyse-deck: the deck's test signal written to a file, and a
// recording of its playback analysed, with no window.

#include <QString>

#include "app/command_line.h"

namespace app {

// Writes the test signal where the command line says (FLAC, or WAV for a .wav name).
// The exit status (0 when written) and, on failure, the line for standard error.
int runDeckExport(const CommandLine& commandLine, QString* errorLine);

// Reads and analyses the recording the command line names: the figures (as text or
// JSON) for standard output, or the line for standard error; the exit status.
int runDeckAnalysis(const CommandLine& commandLine, QString* output, QString* errorLine);

}  // namespace app
