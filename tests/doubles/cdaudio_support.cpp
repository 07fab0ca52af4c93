#include "doubles/cdaudio_support.h"

#include <QCoreApplication>

namespace cdaudio_test {

using namespace cdaudio;

void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "cdaudio_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void deliverQueued() {
    QCoreApplication::processEvents();
}

std::unique_ptr<SyntheticDisc> sampleDisc() {
    std::vector<TrackInfo> tracks = SyntheticDisc::audioTracks({15449, 1000, 751, 300});
    tracks.back().audio = false;
    return std::make_unique<SyntheticDisc>(QStringLiteral("Disco de prueba"), 1, tracks);
}

std::unique_ptr<SyntheticDisc> otherDisc() {
    return std::make_unique<SyntheticDisc>(QStringLiteral("Otro disco"), 2,
                                           SyntheticDisc::audioTracks({9000, 12345}));
}

std::vector<std::int16_t> expectedSamples(const SyntheticDisc& disc, Frames firstFrame,
                                          Frames endFrame) {
    std::vector<std::int16_t> samples;
    for (std::int64_t frame = firstFrame.count(); frame < endFrame.count(); ++frame) {
        const std::int64_t discFrame = frame - std::int64_t{PregapSectors} * FramesPerSector;
        std::int16_t left = 0;
        std::int16_t right = 0;
        for (std::size_t t = 0; t < disc.tracks().size(); ++t) {
            const TrackInfo& info = disc.tracks()[t];
            const std::int64_t start = std::int64_t{info.firstSector} * FramesPerSector;
            const std::int64_t count = std::int64_t{info.sectorCount} * FramesPerSector;
            if (discFrame < start || discFrame >= start + count || !info.audio) continue;
            const int track = static_cast<int>(t) + 1;
            left = SyntheticDisc::sampleAt(disc.discNumber(), track, discFrame - start, count, 0);
            right = SyntheticDisc::sampleAt(disc.discNumber(), track, discFrame - start, count, 1);
        }
        samples.push_back(left);
        samples.push_back(right);
    }
    return samples;
}

FailingDisc::FailingDisc(std::int32_t failingSector, QString error)
    : SyntheticDisc(QStringLiteral("Disco rayado"), 3, SyntheticDisc::audioTracks({2000, 2000})),
      failingSector_(failingSector),
      error_(std::move(error)) {}

bool FailingDisc::readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                              QString* error) {
    if (firstSector + sectorCount > failingSector_) {
        *error = error_;
        return false;
    }
    return SyntheticDisc::readSectors(firstSector, sectorCount, out, error);
}

DeviceRig::DeviceRig(std::vector<std::unique_ptr<DiscSource>> discs) {
    ensureCoreApplication();
    auto ownedChanger = std::make_unique<DiscChanger>();
    for (auto& disc : discs) ownedChanger->add(std::move(disc));
    ownedChanger->insert(0);
    auto ownedPlayer = std::make_unique<doubles::CapturePlayer>();
    changer = ownedChanger.get();
    player = ownedPlayer.get();
    device = std::make_unique<CdAudioDevice>(std::move(ownedChanger), std::move(ownedPlayer));
    QObject::connect(device.get(), &CdDevice::Done, [this](int code) { done.push_back(code); });
}

DeviceRig::DeviceRig()
    : DeviceRig([] {
          std::vector<std::unique_ptr<DiscSource>> discs;
          discs.push_back(sampleDisc());
          discs.push_back(otherDisc());
          return discs;
      }()) {}

void DeviceRig::play(std::int32_t fromMs, std::int32_t toMs) {
    device->setFrom(fromMs);
    device->setTo(toMs);
    device->setNotify(true);
    device->setCommand(Command::Play);
}

}  // namespace cdaudio_test
