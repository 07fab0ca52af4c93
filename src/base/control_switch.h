#pragma once

#include <cstdint>

#include "base/main_form.h"

namespace forms {

// How much of the window a busy mode freezes.
enum class BusyMode : std::int16_t {
    Whole = 0,      // trimming and calculating
    Recording = 1,  // the media control, the list and Salir stay usable
};

// Freezes or frees the window for a busy mode: every control of the switch table gets
// the opposite of its enabled state. It keeps no memory; every mode calls it exactly
// twice with the same argument.
void AlternaControles(MainForm& form, BusyMode Parcial);

}  // namespace forms
