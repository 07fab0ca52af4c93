// Makes the plan handlers and connects the controls' events to them.
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace windows {

void wirePlan(MainWindow& /*window*/, Subsystems& /*subsystems*/) {}

}  // namespace windows
