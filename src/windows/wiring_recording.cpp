// Makes the recording handlers and connects the controls' events to them.
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace windows {

void wireRecording(MainWindow& /*window*/, Subsystems& /*subsystems*/) {}

}  // namespace windows
