#pragma once
// Helpers of the device layer's tests: small discs with known contents, the samples a
// range of them must deliver, and a rig of device, changer and capture player.

#include <QString>
#include <memory>
#include <ostream>
#include <vector>

#include "cdaudio/cd_audio_device.h"
#include "cdaudio/synthetic_disc.h"
#include "doubles/capture_player.h"

namespace cdaudio {
// How a failed expectation shows a count of frames.
inline void PrintTo(Frames frames, std::ostream* out) {
    *out << frames.count() << " frames";
}
}  // namespace cdaudio

namespace cdaudio_test {

// Queued calls (Done) need an application object; the widget suites have one already.
void ensureCoreApplication();
// Lets queued calls run.
void deliverQueued();

// Track 1 lasts 3 min 25 s 74 frames, then two short audio tracks and a data track.
std::unique_ptr<cdaudio::SyntheticDisc> sampleDisc();
// A second disc of two tracks.
std::unique_ptr<cdaudio::SyntheticDisc> otherDisc();

// What absolute frames [firstFrame, endFrame) of a synthetic disc hold, worked out from
// the tone's definition: silence in the pregap, on data tracks and past the last track.
std::vector<std::int16_t> expectedSamples(const cdaudio::SyntheticDisc& disc,
                                          cdaudio::Frames firstFrame, cdaudio::Frames endFrame);

// A disc whose reads fail from a given sector on.
class FailingDisc : public cdaudio::SyntheticDisc {
  public:
    FailingDisc(std::int32_t failingSector, QString error);
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* error) override;

  private:
    std::int32_t failingSector_;
    QString error_;
};

// A device over a changer of the given discs (the first in the drive) and a capture
// player; it records every Done code.
struct DeviceRig {
    explicit DeviceRig(std::vector<std::unique_ptr<cdaudio::DiscSource>> discs);
    DeviceRig();  // sampleDisc and otherDisc
    DeviceRig(const DeviceRig&) = delete;
    DeviceRig& operator=(const DeviceRig&) = delete;

    // Writes From and To, Notify true, and sends "Play".
    void play(std::int32_t fromMs, std::int32_t toMs);

    doubles::CapturePlayer* player;  // owned by the device
    cdaudio::DiscChanger* changer;   // owned by the device
    std::unique_ptr<cdaudio::CdAudioDevice> device;
    std::vector<int> done;
};

}  // namespace cdaudio_test
