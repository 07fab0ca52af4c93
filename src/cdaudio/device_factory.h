#pragma once
// Builds the CD device that the command line asks for: the demo changer, the drives and
// images given with --drive, or the machine's default drive.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/command_line.h"
#include "cdaudio/playback_clock.h"

namespace cdaudio {

// Where the factory gets its discs, its sound output and, when there is no sound
// output, the clock of the player that only keeps time. system() takes the real ones.
struct DeviceHooks {
    std::function<std::unique_ptr<DiscSource>(const QString& path, QString* error)> openDisc;
    std::function<std::unique_ptr<PcmPlayer>()> createSoundPlayer;
    std::function<std::unique_ptr<PlaybackClock>()> createClock;

    static DeviceHooks system();
};

struct DeviceSetup {
    // nullptr when a --drive path could not be opened; error then says why.
    std::unique_ptr<CdAudioDevice> device;
    // Lines for standard error: what the program does instead of what was asked.
    QStringList notices;
    QString error;
};

DeviceSetup createDevice(const CommandLine& commandLine,
                         const DeviceHooks& hooks = DeviceHooks::system());

}  // namespace cdaudio
