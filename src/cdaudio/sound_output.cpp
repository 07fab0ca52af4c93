#include "cdaudio/sound_output.h"

namespace cdaudio {

// This build plays no sound yet; callers fall back to a player that only keeps time.
std::unique_ptr<PcmPlayer> createSoundPlayer() {
    return nullptr;
}

}  // namespace cdaudio
