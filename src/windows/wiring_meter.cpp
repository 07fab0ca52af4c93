// The level picture as a live meter of what the player sends out: during a recording,
// from its first Play to its end (paused too), and while the reference tone sounds.
#include "cdaudio/cd_device.h"
#include "windows/level_meter.h"
#include "windows/levels_ui.h"
#include "windows/main_window.h"
#include "windows/picture_box.h"
#include "windows/subsystems.h"

namespace windows {

void wireMeter(MainWindow& window, Subsystems& subsystems) {
    PictureWidget* box = window.controls().Picture[32];
    LevelsUi* levels = subsystems.levels.get();
    if (box == nullptr || levels == nullptr) return;
    // The player the tone sounds through: the device's, the one that plays the tape.
    const auto player = [levels]() -> cdaudio::PcmPlayer* {
        return levels->player ? levels->player() : nullptr;
    };
    // The recording clock runs from a recording's first Play to its end, through a pause.
    QTimer* clock = &window.timer1();
    subsystems.meter =
        new LevelMeter(*box, {[clock, player] {
                                  cdaudio::PcmPlayer* p = player();
                                  return clock->isActive() || (p != nullptr && p->toneSounding());
                              },
                              [player]() -> std::optional<cdaudio::OutputPeaks> {
                                  cdaudio::PcmPlayer* p = player();
                                  if (p == nullptr) return std::nullopt;
                                  return p->heardPeaks(LevelMeter::Span);
                              }});
    LevelMeter* meter = subsystems.meter;
    // A play starts once Play's handler has run (the clock runs by then).
    if (cdaudio::PcmPlayer* p = player())
        QObject::connect(p, &cdaudio::PcmPlayer::stateChanged, meter, &LevelMeter::wake);
    QObject::connect(&window.context().cd, &cdaudio::CdDevice::statesChanged, meter,
                     &LevelMeter::wake);
    levels->toneStarted = [meter] { meter->wake(); };
}

}  // namespace windows
