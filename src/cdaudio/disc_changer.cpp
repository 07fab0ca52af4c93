#include "cdaudio/disc_changer.h"

#include <algorithm>
#include <limits>

#include "cdaudio/cd_audio_device.h"

namespace cdaudio {

int DiscChanger::add(std::unique_ptr<DiscSource> disc, Kind kind) {
    slots_.push_back(Slot{std::move(disc), kind});
    return count() - 1;
}

Insertable DiscChanger::canInsert(std::int32_t fingerprint) const {
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    bool found = false;
    for (const Slot& slot : slots_) {
        if (slot.kind == Kind::Drive) return Insertable::Unknown;
        if (found) continue;
        // Added as the disc check adds the lengths the device reports for its tracks.
        std::int64_t sum = 0;
        for (const TrackInfo& track : slot.disc->tableOfContents())
            sum = std::min(sum + sectorsToMilliseconds(track.sectorCount), Largest);
        found = sum == fingerprint;
    }
    return found ? Insertable::Yes : Insertable::No;
}

void DiscChanger::insert(int index) {
    if (index < 0 || index >= count() || index == inDrive_) return;
    inDrive_ = index;
    emit changed();
}

void DiscChanger::takeOut() {
    if (inDrive_ < 0) return;
    inDrive_ = -1;
    emit changed();
}

void DiscChanger::eject() {
    if (inDrive_ < 0) return;
    current()->eject();
    if (kind(inDrive_) == Kind::Drive) {
        // The drive stays; what it holds now is for its table of contents to say.
        emit changed();
        return;
    }
    takeOut();
}

bool DiscChanger::hasLooseDiscs() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& slot) { return slot.kind == Kind::LooseDisc; });
}

}  // namespace cdaudio
