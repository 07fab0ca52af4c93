#pragma once
// Where the export finds the disc of each CD number: among the discs the changer can
// read now, matched as the level analysis matches them (the disc check's fingerprint and
// where the tracks lie), so that a changer of images and files needs no prompt.

#include <functional>

#include "catalogue/program_state.h"
#include "cdaudio/disc_changer.h"
#include "sides/side_export.h"

namespace sides {

// askFor(cd): the disc is not to be had now; asks the user for it and says whether to look
// again. Without it, or once it says not to, a missing disc fails the export naming it.
DiscFinder changerDiscs(const catalogue::ProgramState& state, cdaudio::DiscChanger& changer,
                        std::function<bool(int cd)> askFor = {});

}  // namespace sides
