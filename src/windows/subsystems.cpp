#include "windows/subsystems.h"

#include "base/seams.h"
#include "catalogue/song_deletion.h"
#include "catalogue/song_list.h"
#include "catalogue/tape_totals.h"
#include "catalogue/track_import.h"
#include "lists/list_capture.h"
#include "lists/list_keeper.h"
#include "plan/calculation_run.h"
#include "plan/plan_presentation.h"
#include "recording/plan_position.h"
#include "recording/recording_clock.h"
#include "recording/recording_sequencer.h"
#include "trimming/song_trimming.h"
#include "windows/deck_ui.h"
#include "windows/levels_ui.h"
#include "windows/titles_dialog.h"

namespace windows {

Subsystems::Subsystems() = default;
Subsystems::~Subsystems() = default;

}  // namespace windows
