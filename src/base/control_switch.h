#pragma once

#include <cstdint>

#include "base/main_form.h"

namespace forms {

// Freezes or frees the window for a busy mode: every control of the switch table gets
// the opposite of its enabled state. It keeps no memory; every mode calls it exactly
// twice with the same argument. Parcial is 0 for trimming and calculating, 1 for
// recording (the media control, the list and Salir stay usable).
void AlternaControles(MainForm& form, std::int16_t Parcial);

}  // namespace forms
