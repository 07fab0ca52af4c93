#include "backends/sound_output.h"

#include <QMediaDevices>

#include "backends/audio_sink_player.h"

namespace cdaudio {

// Without any output (no sound server answering) there is nothing to play to; the caller
// then keeps time without sound. An output that fails later ends that play as failed.
std::unique_ptr<PcmPlayer> createSoundPlayer() {
    if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
    return std::make_unique<AudioSinkPlayer>();
}

}  // namespace cdaudio
