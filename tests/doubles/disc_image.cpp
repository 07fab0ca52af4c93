#include "doubles/disc_image.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <numbers>

namespace cdaudio::testing {

namespace {

constexpr int SamplesPerSector = FramesPerSector * 2;
constexpr int BytesPerSector = SamplesPerSector * 2;

QString msf(std::int32_t lba) {
    return QString::asprintf("%02d:%02d:%02d", lba / (60 * SectorsPerSecond),
                             lba / SectorsPerSecond % 60, lba % SectorsPerSecond);
}

// A data sector as a mode 1 track stores it; its contents only have to differ from
// silence so that a player that sends them out gets caught.
void fillDataSector(std::int32_t lba, char* out) {
    for (int i = 0; i < BytesPerSector; ++i) {
        out[i] = static_cast<char>(0x5a ^ (lba + i));
    }
}

// Track number (1-based) holding the sector, 0 when none does.
int trackAt(const std::vector<TrackInfo>& toc, std::int32_t lba) {
    for (std::size_t i = 0; i < toc.size(); ++i) {
        if (lba >= toc[i].firstSector && lba < toc[i].firstSector + toc[i].sectorCount) {
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

}  // namespace

DiscImage::DiscImage(std::vector<ImageTrack> tracks, int disc)
    : tracks_(std::move(tracks)), disc_(disc) {}

DiscImage DiscImage::audio(std::vector<std::int32_t> sectors, int disc) {
    std::vector<ImageTrack> tracks;
    for (const std::int32_t count : sectors) tracks.push_back({count, true});
    return DiscImage(std::move(tracks), disc);
}

std::vector<TrackInfo> DiscImage::tableOfContents() const {
    std::vector<TrackInfo> toc;
    std::int32_t start = 0;
    for (const ImageTrack& t : tracks_) {
        toc.push_back({start, t.sectors, t.audio});
        start += t.sectors;
    }
    return toc;
}

std::int32_t DiscImage::totalSectors() const {
    std::int32_t total = 0;
    for (const ImageTrack& t : tracks_) total += t.sectors;
    return total;
}

std::int16_t DiscImage::toneSample(int track, std::int64_t frame, int channel) const {
    // Two channels a fifth apart, a pitch per disc and track, and a slow rise in loudness
    // so that no stretch of the tone repeats another exactly.
    const double pitch =
        (220.0 * (1.0 + 0.25 * track) + 260.0 * disc_) * (channel == 0 ? 1.0 : 1.5);
    const double loudness = 6000.0 + static_cast<double>(frame % 44100) / 10.0;
    const double phase = 2.0 * std::numbers::pi * pitch * static_cast<double>(frame) / SampleRate;
    const long value = std::lround(loudness * std::sin(phase + 0.3 + channel));
    // Kept off zero, so that a silence can never be part of a track.
    return static_cast<std::int16_t>(value >= 0 ? value + 40 : value - 40);
}

std::vector<std::int16_t> DiscImage::expectedSamples(std::int32_t firstSector,
                                                     std::int32_t sectorCount) const {
    return expectedFrames(
        (firstSector + PregapSectors) * std::int64_t{FramesPerSector},
        (firstSector + sectorCount + PregapSectors) * std::int64_t{FramesPerSector});
}

std::vector<std::int16_t> DiscImage::expectedFrames(std::int64_t firstFrame,
                                                    std::int64_t endFrame) const {
    const std::vector<TrackInfo> toc = tableOfContents();
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, endFrame - firstFrame) * 2));
    for (std::int64_t f = firstFrame; f < endFrame; ++f) {
        const std::int64_t discFrame = f - std::int64_t{PregapSectors} * FramesPerSector;
        const int track =
            discFrame < 0 ? 0
                          : trackAt(toc, static_cast<std::int32_t>(discFrame / FramesPerSector));
        if (track == 0 || !toc[track - 1].audio) {
            out.insert(out.end(), {0, 0});
            continue;
        }
        const std::int64_t inTrack =
            discFrame - std::int64_t{toc[track - 1].firstSector} * FramesPerSector;
        out.push_back(toneSample(track, inTrack, 0));
        out.push_back(toneSample(track, inTrack, 1));
    }
    return out;
}

QString DiscImage::write(const QString& dir, const QString& name) const {
    const QString binName = name + QStringLiteral(".bin");
    QFile bin(QDir(dir).filePath(binName));
    if (!bin.open(QIODevice::WriteOnly)) return {};
    std::vector<char> sector(BytesPerSector);
    const std::vector<TrackInfo> toc = tableOfContents();
    for (std::size_t t = 0; t < toc.size(); ++t) {
        for (std::int32_t s = 0; s < toc[t].sectorCount; ++s) {
            const std::int32_t lba = toc[t].firstSector + s;
            if (toc[t].audio) {
                const std::vector<std::int16_t> samples = expectedSamples(lba, 1);
                for (int i = 0; i < SamplesPerSector; ++i) {
                    const auto v = static_cast<std::uint16_t>(samples[i]);
                    sector[2 * i] = static_cast<char>(v & 0xff);  // CD audio is little-endian
                    sector[2 * i + 1] = static_cast<char>(v >> 8);
                }
            } else {
                fillDataSector(lba, sector.data());
            }
            if (bin.write(sector.data(), BytesPerSector) != BytesPerSector) return {};
        }
    }
    bin.close();

    const QString cuePath = QDir(dir).filePath(name + QStringLiteral(".cue"));
    QFile cue(cuePath);
    if (!cue.open(QIODevice::WriteOnly | QIODevice::Text)) return {};
    QTextStream text(&cue);
    text << "FILE \"" << binName << "\" BINARY\n";
    for (std::size_t t = 0; t < toc.size(); ++t) {
        text << QString::asprintf("  TRACK %02d ", static_cast<int>(t + 1))
             << (toc[t].audio ? "AUDIO" : "MODE1/2352") << "\n";
        text << "    INDEX 01 " << msf(toc[t].firstSector) << "\n";
    }
    text.flush();
    return cue.error() == QFileDevice::NoError ? cuePath : QString();
}

namespace {

// A CD_TEXT block of one language; nothing when both texts are empty.
void writeTextBlock(QByteArray& out, const QString& title, const QString& performer) {
    if (title.isEmpty() && performer.isEmpty()) return;
    out += "CD_TEXT {\n  LANGUAGE 0 {\n";
    if (!title.isEmpty()) out += "    TITLE \"" + title.toLatin1() + "\"\n";
    if (!performer.isEmpty()) out += "    PERFORMER \"" + performer.toLatin1() + "\"\n";
    out += "  }\n}\n";
}

}  // namespace

QString DiscImage::writeToc(const QString& dir, const QString& name, const DiscTexts& texts,
                            const QString& discPerformer) const {
    const std::vector<TrackInfo> toc = tableOfContents();
    for (const TrackInfo& track : toc) {
        if (!track.audio) return {};
    }
    if (write(dir, name).isEmpty()) return {};
    // libcdio's reader of .toc files takes one keyword or brace to a line, and no
    // LANGUAGE_MAP; it looks for a relative FILE from the working folder, not from the
    // .toc's, so the .bin is named in full.
    const QString bin = QDir(dir).absoluteFilePath(name + QStringLiteral(".bin"));
    QByteArray out = "CD_DA\n";
    writeTextBlock(out, texts.album, discPerformer);
    for (std::size_t t = 0; t < toc.size(); ++t) {
        out += "TRACK AUDIO\n";
        if (t < texts.tracks.size()) {
            writeTextBlock(out, texts.tracks[t].title, texts.tracks[t].performer);
        }
        out += "FILE \"" + QFile::encodeName(bin) + "\" " + msf(toc[t].firstSector).toLatin1() +
               " " + msf(toc[t].sectorCount).toLatin1() + "\n";
    }
    const QString tocPath = QDir(dir).filePath(name + QStringLiteral(".toc"));
    QFile file(tocPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) return {};
    return tocPath;
}

}  // namespace cdaudio::testing
