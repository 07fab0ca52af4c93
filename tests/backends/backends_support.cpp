/*
 * Generates repeatable PCM, encodes it through libsndfile or dumps it raw, and reshapes it into
 * what a disc made from it should return. Both sound writers convert their samples to a type the
 * encoder takes and then share one template that opens, tags, writes and closes the file. Expected
 * data goes through the stereo and padding helpers, and the disc read yields the same interleaved
 * 16-bit stereo, so the two can be compared directly. No state is kept between calls: equal
 * arguments give equal samples.
 */
#include "backends/backends_support.h"

#include <sndfile.h>

#include <QFile>
#include <cmath>

namespace cdaudio::testing {

namespace {

// Empty strings and a track of 0 or less leave the tag out altogether. Runs before any audio is
// written, since libsndfile puts the strings it has by then in the header.
void setTags(SNDFILE* file, const Tags& tags) {
    if (!tags.title.isEmpty()) sf_set_string(file, SF_STR_TITLE, tags.title.toUtf8().constData());
    if (!tags.artist.isEmpty())
        sf_set_string(file, SF_STR_ARTIST, tags.artist.toUtf8().constData());
    if (!tags.album.isEmpty()) sf_set_string(file, SF_STR_ALBUM, tags.album.toUtf8().constData());
    if (tags.track > 0)
        sf_set_string(file, SF_STR_TRACKNUMBER, QByteArray::number(tags.track).constData());
}

// T and the write callable must agree, as each sf_writef function takes one sample type. The
// callable counts in frames, not single samples.
template <typename T, typename Write>
bool writeWith(const QString& path, int format, int rate, int channels,
               const std::vector<T>& samples, const Tags& tags, Write write) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    setTags(file, tags);
    // The best a lossy encoder does, so that the tone comes back clean enough to measure.
    double quality = 0.0;
    // The result is ignored, so a format without a compression setting is still written.
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof quality);
    // Ten samples in 2 channels are 5 frames; an incomplete last frame would be dropped.
    const auto frames = static_cast<sf_count_t>(samples.size() / std::size_t(channels));
    // A short write gives false, but the file is still closed below.
    const bool ok = write(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

}  // namespace

std::vector<std::int16_t> testSamples(std::int64_t frames, int channels, int seed) {
    std::vector<std::int16_t> samples(std::size_t(frames) * std::size_t(channels));
    std::uint32_t noise = 12345u + std::uint32_t(seed) * 7919u;
    for (std::int64_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Unsigned arithmetic wraps, which keeps the sequence defined and repeatable. It
            // advances once per sample, so the channels of a frame get different noise.
            noise = noise * 1664525u + 1013904223u;
            // Each channel has its own pitch and offset, so swapped channels show up in a
            // comparison. Channel 1 peaks at 9000 + 2000 + 511 = 11511, well inside 16 bits.
            const double tone =
                9000.0 * std::sin(double(i) * (0.013 + 0.004 * seed + 0.002 * c)) + 2000.0 * c;
            // The top ten bits give 0 to 1023, hence a jitter of -512 to 511.
            const int jitter = int(noise >> 22) - 512;
            samples[std::size_t(i) * std::size_t(channels) + std::size_t(c)] =
                static_cast<std::int16_t>(int(tone) + jitter);
        }
    }
    return samples;
}

std::vector<std::int32_t> testSamples24(std::int64_t frames, int channels, int seed) {
    const std::vector<std::int16_t> base = testSamples(frames, channels, seed);
    std::vector<std::int32_t> samples(base.size());
    // The low byte depends on the index: a base of 1 at index 1 becomes 256 + 97 = 353. Dropping
    // the low 8 bits gives the 16-bit value back, also for negatives.
    for (std::size_t i = 0; i < base.size(); ++i)
        samples[i] = std::int32_t(base[i]) * 256 + std::int32_t((i * 97) % 256);
    return samples;
}

bool writeSound(const QString& path, int format, int rate, int channels,
                const std::vector<std::int16_t>& samples, const Tags& tags) {
    // libsndfile 1.2.0 copies half of each block of 16-bit stereo into its MP3 encoder
    // (a byte count given as a sample count) and the rest is noise: MP3 gets floats.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_MPEG_LAYER_III) {
        std::vector<float> floats(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) floats[i] = float(samples[i]) / 32768.0f;
        return writeWith(
            path, format, rate, channels, floats, tags,
            [](SNDFILE* f, const float* s, sf_count_t n) { return sf_writef_float(f, s, n); });
    }
    return writeWith(
        path, format, rate, channels, samples, tags,
        [](SNDFILE* f, const std::int16_t* s, sf_count_t n) { return sf_writef_short(f, s, n); });
}

bool writeSound24(const QString& path, int format, int rate, int channels,
                  const std::vector<std::int32_t>& samples) {
    // libsndfile takes ints at 32-bit full scale.
    std::vector<std::int32_t> scaled(samples.size());
    // The largest 24-bit value, 8388607, becomes 2147483392 and still fits.
    for (std::size_t i = 0; i < samples.size(); ++i) scaled[i] = samples[i] * 256;
    return writeWith(
        path, format, rate, channels, scaled, {},
        [](SNDFILE* f, const std::int32_t* s, sf_count_t n) { return sf_writef_int(f, s, n); });
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Opening write-only truncates an existing file; a partial write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeText(const QString& path, const QByteArray& text) {
    return writeBytes(path, text);
}

QByteArray rawBytes(const std::vector<std::int16_t>& stereo, bool bigEndian) {
    QByteArray bytes;
    bytes.reserve(qsizetype(stereo.size() * 2));
    for (const std::int16_t s : stereo) {
        // Unsigned, so the shift brings in no sign bits: -2 is 0xFFFE, stored as FE FF in
        // little-endian order.
        const auto u = static_cast<std::uint16_t>(s);
        const char lo = char(u & 0xFF);
        const char hi = char(u >> 8);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

std::vector<std::int16_t> asStereo(const std::vector<std::int16_t>& samples, int channels) {
    // Any count other than 2 is handled as mono, each sample being doubled.
    if (channels == 2) return samples;
    std::vector<std::int16_t> stereo;
    for (const std::int16_t s : samples) {
        stereo.push_back(s);
        stereo.push_back(s);
    }
    return stereo;
}

void padToSector(std::vector<std::int16_t>* stereo) {
    // Counted in samples, two per frame. Empty or already aligned input gets nothing added.
    const std::size_t sector = std::size_t(FramesPerSector) * 2;
    while (stereo->size() % sector != 0) stereo->push_back(0);
}

std::int32_t totalSectors(DiscSource& disc) {
    std::int32_t total = 0;
    // Assigned, not summed: the end of the last track listed is the total, so gaps between tracks
    // count too. An empty table gives 0.
    for (const TrackInfo& t : disc.tableOfContents()) total = t.firstSector + t.sectorCount;
    return total;
}

std::vector<std::int16_t> readWholeDisc(DiscSource& disc, QString* error) {
    const std::int32_t total = totalSectors(disc);
    std::vector<std::int16_t> samples(std::size_t(total) * FramesPerSector * 2);
    QString why;
    // Reading starts at sector 0, not at the first track. On failure the result is empty and the
    // reason goes to error if one was passed; on success error is left untouched.
    if (!disc.readSectors(0, total, samples.data(), &why)) {
        if (error != nullptr) *error = why;
        return {};
    }
    return samples;
}

}  // namespace cdaudio::testing
