// The level picture as a live meter of what the device's player sends out: during a
// recording, from its first Play to its end (paused too), and while the reference tone
// sounds.
#include "cdaudio/cd_audio_device.h"
#include "windows/level_meter.h"
#include "windows/levels_ui.h"
#include "windows/main_window.h"
#include "windows/picture_box.h"
#include "windows/subsystems.h"

namespace windows {

void wireMeter(MainWindow& window, Subsystems& subsystems) {
    auto* audio = dynamic_cast<cdaudio::CdAudioDevice*>(&window.context().cd);
    PictureWidget* box = window.controls().Picture[32];
    if (audio == nullptr || box == nullptr) return;
    cdaudio::PcmPlayer* player = &audio->player();
    // The recording clock runs from a recording's first Play to its end, through a pause.
    QTimer* clock = &window.timer1();
    subsystems.meter = new LevelMeter(
        *box, {[clock, player] { return clock->isActive() || player->toneSounding(); },
               [player] { return player->heardPeaks(LevelMeter::Span); }});
    LevelMeter* meter = subsystems.meter;
    QObject::connect(player, &cdaudio::PcmPlayer::stateChanged, meter, &LevelMeter::wake);
    QObject::connect(audio, &cdaudio::CdDevice::statesChanged, meter, &LevelMeter::wake);
    if (subsystems.levels) subsystems.levels->toneStarted = [meter] { meter->wake(); };
}

}  // namespace windows
