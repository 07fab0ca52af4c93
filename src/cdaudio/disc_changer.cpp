#include "cdaudio/disc_changer.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "cdaudio/cd_audio_device.h"

namespace cdaudio {

namespace {

// One spelling for every way of naming a place: absolute, clean, through its links.
QString samePath(const QString& path) {
    if (path.isEmpty()) return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

int DiscChanger::add(std::unique_ptr<DiscSource> disc, Kind kind) {
    return add(std::move(disc), kind, QString());
}

int DiscChanger::add(std::unique_ptr<DiscSource> disc, Kind kind, const QString& path) {
    slots_.push_back(Slot{std::move(disc), kind, kind == Kind::Drive ? QString() : samePath(path)});
    return count() - 1;
}

QString DiscChanger::path(int index) const {
    return slots_.at(static_cast<std::size_t>(index)).path;
}

int DiscChanger::indexOfPath(const QString& path) const {
    const QString wanted = samePath(path);
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < count(); ++i)
        if (slots_[static_cast<std::size_t>(i)].path == wanted) return i;
    return -1;
}

std::int32_t DiscChanger::fingerprint(int index) const {
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    // Added as the disc check adds the lengths the device reports for its tracks.
    std::int64_t sum = 0;
    for (const TrackInfo& track : disc(index).tableOfContents())
        sum = std::min(sum + sectorsToMilliseconds(track.sectorCount), Largest);
    return static_cast<std::int32_t>(sum);
}

AddedDiscs DiscChanger::addPaths(const QStringList& paths) {
    AddedDiscs outcome;
    const auto note = [&outcome](int index) {
        if (std::find(outcome.discs.begin(), outcome.discs.end(), index) == outcome.discs.end())
            outcome.discs.push_back(index);
    };
    for (const QString& path : paths) {
        if (const int known = indexOfPath(path); known >= 0) {
            note(known);
            continue;
        }
        if (!opener_) {
            outcome.refusals
                << QStringLiteral("No se puede abrir «%1».").arg(QDir::toNativeSeparators(path));
            continue;
        }
        for (OpenedDisc& opened : opener_(path, &outcome.refusals)) {
            // An album folder named on its own earlier, or twice over.
            if (const int known = indexOfPath(opened.path); known >= 0) {
                note(known);
                continue;
            }
            const Kind kind = opened.disc->isDrive() ? Kind::Drive : Kind::LooseDisc;
            note(add(std::move(opened.disc), kind, opened.path));
            ++outcome.added;
        }
    }
    if (outcome.added > 0) emit discsChanged();
    if (inDrive_ < 0 && !outcome.discs.empty()) insert(outcome.discs.front());
    return outcome;
}

bool DiscChanger::remove(int index) {
    if (index < 0 || index >= count() || kind(index) == Kind::Drive) return false;
    if (index == inDrive_) takeOut();
    auto slot = slots_.begin() + index;
    removed_.push_back(std::move(slot->disc));
    slots_.erase(slot);
    if (inDrive_ > index) --inDrive_;
    emit discsChanged();
    return true;
}

Insertable DiscChanger::canInsert(std::int32_t fingerprint) const {
    bool found = false;
    for (int i = 0; i < count(); ++i) {
        if (kind(i) == Kind::Drive) return Insertable::Unknown;
        if (!found) found = this->fingerprint(i) == fingerprint;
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
