#include "titles/disc_id.h"

#include <discid/discid.h>

#include <QStringList>
#include <memory>

namespace titles {

namespace {

constexpr int MaxTracks = 99;

std::int32_t sectorsOf(std::int64_t frames) {
    return static_cast<std::int32_t>((frames + cdaudio::FramesPerSector - 1) /
                                     cdaudio::FramesPerSector);
}

}  // namespace

QString DiscToc::parameter() const {
    QStringList parts{QString::number(first), QString::number(last), QString::number(leadOut)};
    for (const std::int32_t offset : offsets) parts << QString::number(offset);
    return parts.join(QLatin1Char('+'));
}

std::optional<DiscToc> tocFromTracks(const std::vector<cdaudio::TrackInfo>& tracks) {
    std::size_t count = tracks.size();
    while (count > 0 && !tracks[count - 1].audio) --count;
    if (count == 0 || count > MaxTracks) return std::nullopt;
    DiscToc toc;
    toc.first = 1;
    toc.last = static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const cdaudio::TrackInfo& track = tracks[i];
        if (track.firstSector < 0 || track.sectorCount <= 0) return std::nullopt;
        if (i > 0 && track.firstSector < tracks[i - 1].firstSector + tracks[i - 1].sectorCount)
            return std::nullopt;
        toc.offsets.push_back(track.firstSector + cdaudio::PregapSectors);
    }
    const cdaudio::TrackInfo& last = tracks[count - 1];
    std::int32_t end = last.firstSector + last.sectorCount;
    // The disc's own table may end the last audio track at the data track (an image's)
    // or already short of it (a drive's); the service counts the gap out either way.
    if (count < tracks.size()) end = std::min(end, tracks[count].firstSector - SessionGapSectors);
    if (end <= last.firstSector) return std::nullopt;
    toc.leadOut = end + cdaudio::PregapSectors;
    return toc;
}

std::optional<DiscToc> tocFromFileLengths(const std::vector<std::int64_t>& frames) {
    if (frames.empty() || frames.size() > MaxTracks) return std::nullopt;
    DiscToc toc;
    toc.first = 1;
    toc.last = static_cast<int>(frames.size());
    std::int32_t sector = cdaudio::PregapSectors;
    for (const std::int64_t length : frames) {
        if (length <= 0) return std::nullopt;
        toc.offsets.push_back(sector);
        sector += sectorsOf(length);
    }
    toc.leadOut = sector;
    return toc;
}

QString discId(const DiscToc& toc) {
    if (toc.offsets.empty() || toc.trackCount() > MaxTracks ||
        toc.last - toc.first + 1 != toc.trackCount())
        return {};
    // libdiscid's own layout: the lead-out, then the offsets by track number.
    int offsets[100] = {};
    offsets[0] = toc.leadOut;
    for (int i = 0; i < toc.trackCount(); ++i)
        offsets[toc.first + i] = toc.offsets[static_cast<std::size_t>(i)];
    const std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    if (!disc || discid_put(disc.get(), toc.first, toc.last, offsets) == 0) return {};
    return QString::fromLatin1(discid_get_id(disc.get()));
}

int DiscIdentity::audioTracks() const {
    int count = 0;
    for (const bool isAudio : audio) count += isAudio ? 1 : 0;
    return count;
}

std::optional<DiscIdentity> identify(const std::vector<cdaudio::TrackInfo>& tracks,
                                     TocSource source) {
    std::optional<DiscToc> toc = tocFromTracks(tracks);
    if (!toc) return std::nullopt;
    DiscIdentity identity;
    if (source == TocSource::Disc) {
        identity.id = discId(*toc);
        if (identity.id.isEmpty()) return std::nullopt;
    }
    identity.toc = std::move(*toc);
    for (const cdaudio::TrackInfo& track : tracks) identity.audio.push_back(track.audio);
    return identity;
}

}  // namespace titles
