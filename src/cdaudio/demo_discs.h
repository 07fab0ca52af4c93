#pragma once
// The three discs of the demo changer: invented albums with tracks of two to seven
// minutes whose lengths are not whole seconds, and different track counts, so that the
// fingerprints differ and every disc change of a plan can be tried out.

#include <memory>
#include <vector>

#include "cdaudio/synthetic_disc.h"

namespace cdaudio {

std::vector<std::unique_ptr<SyntheticDisc>> demoDiscs();

}  // namespace cdaudio
