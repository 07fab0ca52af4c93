#pragma once
// The handlers of every subsystem, made by the main window with what each one touches.

namespace windows {

struct Subsystems {};

}  // namespace windows
