#include "cdaudio/disc_changer.h"

#include <algorithm>

namespace cdaudio {

int DiscChanger::add(std::unique_ptr<DiscSource> disc, Kind kind) {
    slots_.push_back(Slot{std::move(disc), kind});
    return count() - 1;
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
