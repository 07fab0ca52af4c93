#pragma once
// Builds the CD device that a request asks for: the demo changer, the given drives and
// images, or the machine's default drive.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "backends/sound_input.h"
#include "backends/sound_output.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/playback_clock.h"

namespace cdaudio {

// What to build. Filled from the command line; plain, so that this layer knows nothing
// of how the user asked.
struct DeviceRequest {
    bool demo = false;
    QStringList drives;  // drive paths and disc images, in changer order
    // A player that only keeps time, whether or not there is a sound output.
    bool timeOnlyPlayer = false;
    // The sound output named for this run (matched as matchOutputName does); empty: the
    // one remembered from the last run.
    QString outputName;
    RememberedOutput rememberedOutput;
};

// Where the factory gets its discs, the machine's sound outputs, its sound player and,
// when there is no sound output, the clock of the player that only keeps time. system()
// takes the real ones.
struct DeviceHooks {
    std::function<std::unique_ptr<DiscSource>(const QString& path, QString* error)> openDisc;
    std::function<QList<SoundOutput>()> listOutputs;
    // An empty id is the system default.
    std::function<std::unique_ptr<PcmPlayer>(const QByteArray& outputId)> createSoundPlayer;
    std::function<void(PcmPlayer& player, const QByteArray& outputId)> chooseOutput;
    std::function<std::unique_ptr<PlaybackClock>()> createClock;
    // The machine's sound inputs and the recorder on one of them (the deck's check).
    std::function<QList<SoundInput>()> listInputs;
    RecorderOpener openRecorder;

    static DeviceHooks system();
};

struct DeviceSetup {
    // nullptr when a drive path could not be opened; error then says why.
    std::unique_ptr<CdAudioDevice> device;
    // Lines for standard error: what the program does instead of what was asked.
    QStringList notices;
    // The same, one each, for a person who started the program from a menu and sees no
    // standard error: what is missing and what to do about it.
    QStringList windowNotices;
    QString error;
    // The sound outputs there were at start, the default first, and the one the player
    // plays to (empty: the default). None where plays make no sound.
    QList<SoundOutput> outputs;
    QByteArray outputId;
    // Sends the streams opened from then on to another output; null where plays make no
    // sound.
    std::function<void(const QByteArray& outputId)> chooseOutput;
    // The sound inputs there were at start, the default first, and what records one;
    // none and null where the hooks give none, and for a player that only keeps time.
    QList<SoundInput> inputs;
    RecorderOpener openRecorder;
};

DeviceSetup createDevice(const DeviceRequest& request,
                         const DeviceHooks& hooks = DeviceHooks::system());

}  // namespace cdaudio
