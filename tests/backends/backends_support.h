#pragma once
// Sound files for the file-disc tests, written with libsndfile from samples the test
// knows, and a whole-disc read to compare against.

#include <QString>
#include <cstdint>
#include <vector>

#include "cdaudio/disc_source.h"

namespace cdaudio::testing {

struct Tags {
    QString title;
    QString artist;
    QString album;
    int track = 0;
};

// Interleaved 16-bit samples of a file of frames frames and channels channels: a tone
// with some noise, different for each seed and never silent for long.
std::vector<std::int16_t> testSamples(std::int64_t frames, int channels, int seed);
// The same as 24-bit values (the 16-bit ones shifted up, with low bits of their own).
std::vector<std::int32_t> testSamples24(std::int64_t frames, int channels, int seed);

// Writes samples with libsndfile in format (SF_FORMAT_*); false when it cannot.
bool writeSound(const QString& path, int format, int rate, int channels,
                const std::vector<std::int16_t>& samples, const Tags& tags = {});
bool writeSound24(const QString& path, int format, int rate, int channels,
                  const std::vector<std::int32_t>& samples);
bool writeText(const QString& path, const QByteArray& text);
bool writeBytes(const QString& path, const QByteArray& bytes);

// 16-bit stereo CD audio as raw sector bytes, little- or big-endian.
QByteArray rawBytes(const std::vector<std::int16_t>& stereo, bool bigEndian);
// Mono samples as stereo; stereo as they are.
std::vector<std::int16_t> asStereo(const std::vector<std::int16_t>& samples, int channels);
// Appends silence up to the next sector boundary.
void padToSector(std::vector<std::int16_t>* stereo);

// Reads every sector of the disc's table of contents.
std::vector<std::int16_t> readWholeDisc(DiscSource& disc, QString* error = nullptr);
std::int32_t totalSectors(DiscSource& disc);

}  // namespace cdaudio::testing
