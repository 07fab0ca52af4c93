#include "tape_image_support.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <numbers>

namespace tape {

namespace {

using cdaudio::FramesPerSector;
using cdaudio::SampleRate;
using cdaudio::SectorsPerSecond;

constexpr int BytesPerSector = FramesPerSector * 4;
constexpr std::int64_t LeadInFrames = std::int64_t{cdaudio::PregapSectors} * FramesPerSector;

QString msf(std::int32_t lba) {
    return QString::asprintf("%02d:%02d:%02d", lba / (60 * SectorsPerSecond),
                             lba / SectorsPerSecond % 60, lba % SectorsPerSecond);
}

}  // namespace

TapeImage::TapeImage(int disc, std::vector<std::int32_t> sectors)
    : disc_(disc), sectors_(std::move(sectors)) {}

std::vector<cdaudio::TrackInfo> TapeImage::tableOfContents() const {
    std::vector<cdaudio::TrackInfo> toc;
    std::int32_t start = 0;
    for (const std::int32_t count : sectors_) {
        toc.push_back({start, count, true});
        start += count;
    }
    return toc;
}

std::int16_t TapeImage::toneSample(int track, std::int64_t frame, int channel) const {
    // A pitch per disc and track, a fifth apart between the channels, and a loudness
    // that keeps rising within each half second, so that no stretch repeats another.
    const double pitch = (180.0 + 35.0 * track + 260.0 * disc_) * (channel == 0 ? 1.0 : 1.5);
    const double loudness = 5000.0 + static_cast<double>(frame % 22050) / 4.0;
    const double phase = 2.0 * std::numbers::pi * pitch * static_cast<double>(frame) / SampleRate;
    const long value = std::lround(loudness * std::sin(phase + 0.4 + channel));
    // Kept off zero, so that a silence can never be part of a track.
    return static_cast<std::int16_t>(value >= 0 ? value + 40 : value - 40);
}

std::vector<std::int16_t> TapeImage::expectedFrames(std::int64_t firstFrame,
                                                    std::int64_t endFrame) const {
    const std::vector<cdaudio::TrackInfo> toc = tableOfContents();
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, endFrame - firstFrame) * 2));
    for (std::int64_t f = firstFrame; f < endFrame; ++f) {
        const std::int64_t discFrame = f - LeadInFrames;
        int track = 0;
        for (std::size_t t = 0; t < toc.size() && discFrame >= 0; ++t) {
            const std::int64_t start = std::int64_t{toc[t].firstSector} * FramesPerSector;
            if (discFrame >= start &&
                discFrame < start + std::int64_t{toc[t].sectorCount} * FramesPerSector) {
                track = static_cast<int>(t) + 1;
            }
        }
        if (track == 0) {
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

QString TapeImage::write(const QString& dir, const QString& name) const {
    const QString binName = name + QStringLiteral(".bin");
    QFile bin(QDir(dir).filePath(binName));
    if (!bin.open(QIODevice::WriteOnly)) return {};
    const std::vector<cdaudio::TrackInfo> toc = tableOfContents();
    QByteArray sector(BytesPerSector, '\0');
    for (std::size_t t = 0; t < toc.size(); ++t) {
        for (std::int64_t f = 0; f < std::int64_t{toc[t].sectorCount} * FramesPerSector; ++f) {
            const auto at = static_cast<qsizetype>(f % FramesPerSector) * 4;
            for (int channel = 0; channel < 2; ++channel) {
                // CD audio is little-endian.
                const auto v =
                    static_cast<std::uint16_t>(toneSample(static_cast<int>(t) + 1, f, channel));
                sector[at + 2 * channel] = static_cast<char>(v & 0xff);
                sector[at + 2 * channel + 1] = static_cast<char>(v >> 8);
            }
            if (f % FramesPerSector == FramesPerSector - 1 && bin.write(sector) != BytesPerSector) {
                return {};
            }
        }
    }
    bin.close();

    const QString cuePath = QDir(dir).filePath(name + QStringLiteral(".cue"));
    QFile cue(cuePath);
    if (!cue.open(QIODevice::WriteOnly | QIODevice::Text)) return {};
    QTextStream text(&cue);
    text << "FILE \"" << binName << "\" BINARY\n";
    for (std::size_t t = 0; t < toc.size(); ++t) {
        text << QString::asprintf("  TRACK %02d AUDIO\n", static_cast<int>(t + 1));
        text << "    INDEX 01 " << msf(toc[t].firstSector) << "\n";
    }
    text.flush();
    return cue.error() == QFileDevice::NoError ? cuePath : QString();
}

}  // namespace tape
