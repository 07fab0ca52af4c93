// Makes the recording handlers and connects the media control's events and the two
// timers to them.
#include "recording/plan_position.h"
#include "recording/recording_clock.h"
#include "recording/recording_sequencer.h"
#include "windows/main_window.h"
#include "windows/media_control.h"
#include "windows/subsystems.h"

namespace windows {

// A press goes to the device, which raises the click event and then carries out the
// command; the buttons follow the states the program writes into the device.
void wireMediaControl(MediaControl& control, cdaudio::CdDevice& device) {
    auto showStates = [&control, &device] {
        for (cdaudio::Button which : {cdaudio::Button::Play, cdaudio::Button::Pause,
                                      cdaudio::Button::Stop, cdaudio::Button::Eject})
            control.setButtonEnabled(which, device.canPress(which));
    };
    QObject::connect(&control, &MediaControl::pressed, &device,
                     [&device](cdaudio::Button which) { device.press(which); });
    QObject::connect(&device, &cdaudio::CdDevice::statesChanged, &control, showStates);
    showStates();
}

void wireRecording(MainWindow& window, Subsystems& s) {
    const catalogue::Context context = window.context();
    s.position = std::make_unique<recording::PlanPosition>(context);
    s.clock = std::make_unique<recording::RecordingClock>(context);
    s.sequencer = std::make_unique<recording::Sequencer>(context, *s.position, *s.clock);

    recording::RecordingClock* clock = s.clock.get();
    recording::Sequencer* sequencer = s.sequencer.get();
    cdaudio::CdDevice* cd = &context.cd;
    wireMediaControl(*window.controls().Cd, *cd);

    QObject::connect(cd, &cdaudio::CdDevice::PlayClick, &window,
                     [sequencer](bool& Cancel) { sequencer->Cd_PlayClick(Cancel); });
    QObject::connect(cd, &cdaudio::CdDevice::PauseClick, &window,
                     [sequencer] { sequencer->Cd_PauseClick(); });
    QObject::connect(cd, &cdaudio::CdDevice::StopClick, &window,
                     [sequencer] { sequencer->Cd_StopClick(); });
    QObject::connect(cd, &cdaudio::CdDevice::EjectClick, &window,
                     [sequencer] { sequencer->Cd_EjectClick(); });
    QObject::connect(cd, &cdaudio::CdDevice::Done, &window,
                     [sequencer](int code) { sequencer->Cd_Done(code); });
    QObject::connect(&window.timer1(), &QTimer::timeout, &window,
                     [clock] { clock->Timer1_Timer(); });
    QObject::connect(&window.timer2(), &QTimer::timeout, &window,
                     [sequencer] { sequencer->Timer2_Timer(); });
}

}  // namespace windows
