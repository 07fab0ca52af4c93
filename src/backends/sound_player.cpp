// The player of the machine's sound output: the engine's player over the sound server.
#include "backends/pulse_sink.h"
#include "backends/sound_output.h"
#include "engine/engine_player.h"

namespace cdaudio {

// Without any output (no sound server answering) there is nothing to play to; the caller
// then says so. An output that fails later ends that play as failed.
std::unique_ptr<PcmPlayer> createSoundPlayer(const QByteArray& outputId) {
    if (systemOutputs().isEmpty()) return nullptr;
    auto player = std::make_unique<engine::EnginePlayer>(pulseSinkOpener(),
                                                         std::make_unique<SteadyPlaybackClock>());
    player->setOutputDeviceId(outputId);
    return player;
}

void chooseSoundOutput(PcmPlayer& player, const QByteArray& outputId) {
    if (auto* engine = qobject_cast<engine::EnginePlayer*>(&player))
        engine->setOutputDeviceId(outputId);
}

}  // namespace cdaudio
