#pragma once
// A folder of small sound files for the file-disc fuzz targets to name: "a.wav" (two
// seconds of CD audio) and "b.bin" (150 raw sectors), made once per run, and the sheet
// or playlist under test written next to them for every input.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

#include "backends/disc_layout.h"

namespace fuzzing {

inline constexpr std::int64_t FolderFrames = 150 * cdaudio::FramesPerSector;

class DiscFolder {
  public:
    DiscFolder() {
        if (!dir_.isValid()) std::abort();
        QByteArray samples(FolderFrames * 4, '\0');
        // A ramp, so that a piece taken from the wrong place would not look like silence.
        for (qsizetype i = 0; i < samples.size(); i += 2)
            qToLittleEndian<std::int16_t>(std::int16_t(i / 2 % 30000), samples.data() + i);
        write(QStringLiteral("a.wav"), wavHeader(samples.size()) + samples);
        write(QStringLiteral("b.bin"), samples);
    }

    // Writes the input as the file `name` of the folder and returns its path.
    QString put(const QString& name, const std::uint8_t* data, std::size_t size) {
        write(name, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        return dir_.filePath(name);
    }

  private:
    static QByteArray wavHeader(qsizetype dataBytes) {
        QByteArray h;
        auto u32 = [&h](std::uint32_t v) {
            char b[4];
            qToLittleEndian(v, b);
            h.append(b, 4);
        };
        auto u16 = [&h](std::uint16_t v) {
            char b[2];
            qToLittleEndian(v, b);
            h.append(b, 2);
        };
        h.append("RIFF");
        u32(std::uint32_t(36 + dataBytes));
        h.append("WAVEfmt ");
        u32(16);
        u16(1);  // PCM
        u16(2);
        u32(44100);
        u32(44100 * 4);
        u16(4);
        u16(16);
        h.append("data");
        u32(std::uint32_t(dataBytes));
        return h;
    }

    void write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::abort();
    }

    QTemporaryDir dir_;
};

// Whether a layout describes a disc that can be played: every piece lies inside its
// file, every track starts on a sector boundary after the one before and holds at least
// one sector, and the disc ends on a sector boundary.
inline bool layoutIsSound(const cdaudio::DiscLayout& layout) {
    using cdaudio::FramesPerSector;
    if (layout.files.empty() || layout.tracks.empty() || layout.name.isEmpty()) return false;
    for (const cdaudio::LayoutPiece& piece : layout.pieces) {
        if (piece.frames <= 0) return false;
        if (piece.file < 0) continue;
        if (std::size_t(piece.file) >= layout.files.size() || piece.fileFirst < 0 ||
            piece.fileFirst + piece.frames > layout.files[std::size_t(piece.file)].frames)
            return false;
    }
    const std::int64_t total = layout.totalFrames();
    if (total % FramesPerSector != 0) return false;
    std::int64_t before = -1;
    for (const cdaudio::DiscLayout::Track& track : layout.tracks) {
        if (track.firstFrame % FramesPerSector != 0 || track.firstFrame <= before ||
            track.firstFrame >= total)
            return false;
        before = track.firstFrame;
    }
    return true;
}

inline bool sameLayout(const cdaudio::DiscLayout& a, const cdaudio::DiscLayout& b) {
    if (a.name != b.name || a.album != b.album || a.files.size() != b.files.size() ||
        a.pieces.size() != b.pieces.size() || a.tracks.size() != b.tracks.size())
        return false;
    for (std::size_t f = 0; f < a.files.size(); ++f) {
        if (a.files[f].path != b.files[f].path || a.files[f].frames != b.files[f].frames)
            return false;
    }
    for (std::size_t p = 0; p < a.pieces.size(); ++p) {
        if (a.pieces[p].file != b.pieces[p].file ||
            a.pieces[p].fileFirst != b.pieces[p].fileFirst ||
            a.pieces[p].frames != b.pieces[p].frames)
            return false;
    }
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
        if (a.tracks[t].firstFrame != b.tracks[t].firstFrame ||
            a.tracks[t].audio != b.tracks[t].audio ||
            a.tracks[t].text.title != b.tracks[t].text.title ||
            a.tracks[t].text.performer != b.tracks[t].text.performer)
            return false;
    }
    return true;
}

}  // namespace fuzzing
