#pragma once
// The player that sends a disc's audio to the machine's sound output.

#include <memory>

#include "cdaudio/pcm_player.h"

namespace cdaudio {

// Returns nullptr where this build has no sound output.
std::unique_ptr<PcmPlayer> createSoundPlayer();

}  // namespace cdaudio
