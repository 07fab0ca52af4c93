#pragma once
// What a subsystem's handlers touch: the program-wide state, the form's controls, the
// CD device, the message boxes, the time of day and the yield. Each subsystem gets it by
// reference when it is made.

#include "base/main_form.h"
#include "base/seams.h"
#include "catalogue/program_state.h"
#include "cdaudio/cd_device.h"

namespace catalogue {

struct Context {
    ProgramState& state;
    forms::MainForm& form;
    cdaudio::CdDevice& cd;
    forms::MessageBoxes& boxes;
    forms::TimeOfDay& clock;
    forms::Yielder& yielder;
};

}  // namespace catalogue
