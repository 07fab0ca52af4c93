#include "backends/audio_decoder.h"

#include <fileref.h>
#include <infotag.h>
#include <sndfile.h>
#include <soxr.h>
#include <tag.h>
#include <tdebuglistener.h>
#include <wavfile.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "backends/quiet_mpg123.h"

namespace cdaudio {

namespace {

constexpr int CdRate = 44100;
constexpr int RawBytesPerFrame = 4;
// Frames decoded at once; also how far the end check looks back from the end.
constexpr std::int64_t BlockFrames = 4096;

QString changedMessage(const QString& path) {
    return QStringLiteral("El archivo %1 ha cambiado o ya no se puede leer.").arg(quotedFile(path));
}

QString undecodableMessage(const QString& path) {
    return QStringLiteral("El archivo %1 está dañado o incompleto; no se puede decodificar.")
        .arg(quotedFile(path));
}

bool fail(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
    return false;
}

// libsndfile's own texts are English, and some ("unknown error in flac decoder") say
// nothing a listener can act on: what the code means, in our words.
QString openFailure(const QString& path, int code) {
    switch (code) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return QStringLiteral("El archivo %1 no es un archivo de sonido que se pueda leer.")
                .arg(quotedFile(path));
        case SF_ERR_SYSTEM:
            return unreadableMessage(path, QStringLiteral("el archivo"));
        case SF_ERR_UNSUPPORTED_ENCODING:
            return QStringLiteral(
                       "El archivo %1 tiene el sonido en una codificación que no se "
                       "puede leer.")
                .arg(quotedFile(path));
        default:
            return undecodableMessage(path);
    }
}

// Subtypes whose samples fit 16 bits: read as they are, with no dither.
bool atMost16Bits(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM:
        case SF_FORMAT_GSM610:
        case SF_FORMAT_DWVW_12:
        case SF_FORMAT_DWVW_16:
        case SF_FORMAT_G721_32:
        case SF_FORMAT_G723_24:
        case SF_FORMAT_G723_40:
            return true;
        default:
            return false;
    }
}

std::int64_t cdFramesOf(std::int64_t frames, int rate) {
    if (rate == CdRate) return frames;
    return (frames * CdRate + rate / 2) / rate;
}

// Triangular dither of one 16-bit step, the same for a given frame and channel every
// time it is read: a range read twice, or from another start, gives the same samples.
float ditherAt(std::int64_t frame, int channel) {
    std::uint64_t x = static_cast<std::uint64_t>(frame) * 2 + static_cast<std::uint64_t>(channel);
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    const float a = float(x & 0xFFFFFF) / float(0x1000000);
    const float b = float((x >> 24) & 0xFFFFFF) / float(0x1000000);
    return a - b;
}

std::int16_t toSample(float value, std::int64_t frame, int channel) {
    const float scaled = value * 32768.0f + ditherAt(frame, channel);
    return static_cast<std::int16_t>(std::clamp(std::lround(scaled), -32768l, 32767l));
}

class SndFile {
  public:
    SndFile() = default;
    ~SndFile() {
        if (file_ != nullptr) sf_close(file_);
    }
    SndFile(const SndFile&) = delete;
    SndFile& operator=(const SndFile&) = delete;

    bool open(const QString& path) {
        file_ = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info_);
        return file_ != nullptr;
    }
    SNDFILE* get() const { return file_; }
    const SF_INFO& info() const { return info_; }

  private:
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
};

// Stereo of a block of interleaved frames of 1 or 2 channels, in place (the buffer holds
// two samples a frame).
template <typename T>
void widenToStereo(T* samples, std::int64_t frames, int channels) {
    if (channels != 1) return;
    for (std::int64_t i = frames - 1; i >= 0; --i) {
        samples[2 * i + 1] = samples[i];
        samples[2 * i] = samples[i];
    }
}

class SoundDecoder : public AudioDecoder {
  public:
    explicit SoundDecoder(const AudioFileInfo& info) : info_(info) {}
    ~SoundDecoder() override {
        if (soxr_ != nullptr) soxr_delete(soxr_);
    }
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    bool start(QString* error) {
        if (!file_.open(info_.path)) return fail(error, changedMessage(info_.path));
        const SF_INFO& sf = file_.info();
        if (sf.samplerate != info_.sampleRate || sf.channels != info_.channels ||
            cdFramesOf(sf.frames, sf.samplerate) != info_.frames)
            return fail(error, changedMessage(info_.path));
        exact_ = atMost16Bits(sf.format);
        return true;
    }

    bool read(std::int64_t first, std::int64_t count, std::int16_t* out, QString* error) override {
        return info_.sampleRate == CdRate ? readDirect(first, count, out, error)
                                          : readConverted(first, count, out, error);
    }

  private:
    bool seekTo(std::int64_t frame) {
        if (frame == filePos_) return true;
        if (sf_seek(file_.get(), frame, SEEK_SET) != frame) return false;
        filePos_ = frame;
        return true;
    }

    // Reads exactly frames frames of the file as stereo floats into buffer_.
    bool readFloats(std::int64_t frames) {
        buffer_.resize(std::size_t(frames) * 2);
        if (sf_readf_float(file_.get(), buffer_.data(), frames) != frames) {
            filePos_ = -1;
            return false;
        }
        filePos_ += frames;
        widenToStereo(buffer_.data(), frames, info_.channels);
        return true;
    }

    bool readDirect(std::int64_t first, std::int64_t count, std::int16_t* out, QString* error) {
        if (!seekTo(first)) return fail(error, changedMessage(info_.path));
        if (exact_) {
            if (sf_readf_short(file_.get(), out, count) != count) {
                filePos_ = -1;
                return fail(error, changedMessage(info_.path));
            }
            filePos_ += count;
            widenToStereo(out, count, info_.channels);
            return true;
        }
        for (std::int64_t done = 0; done < count;) {
            const std::int64_t n = std::min(BlockFrames, count - done);
            if (!readFloats(n)) return fail(error, changedMessage(info_.path));
            for (std::int64_t i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c)
                    out[(done + i) * 2 + c] =
                        toSample(buffer_[std::size_t(i * 2 + c)], first + done + i, c);
            done += n;
        }
        return true;
    }

    // The converter restarts on a block boundary shared by both rates, early enough for
    // its filter to have settled at the frame asked for, so that a read from anywhere
    // gives what a conversion of the whole file gives there.
    bool restartConverter(std::int64_t first) {
        if (soxr_ != nullptr) soxr_delete(soxr_);
        soxr_ = nullptr;
        const std::int64_t g = std::gcd(info_.sampleRate, CdRate);
        const std::int64_t inBlock = info_.sampleRate / g;
        const std::int64_t outBlock = CdRate / g;
        const std::int64_t settle = info_.sampleRate / 10;
        const std::int64_t wanted = first * info_.sampleRate / CdRate - settle;
        const std::int64_t blocks = std::max<std::int64_t>(0, wanted / inBlock);
        if (!seekTo(blocks * inBlock)) return false;
        outPos_ = blocks * outBlock;
        inputDone_ = false;
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t failure = nullptr;
        soxr_ = soxr_create(info_.sampleRate, CdRate, 2, &failure, &io, &quality, nullptr);
        return soxr_ != nullptr && failure == nullptr;
    }

    bool readConverted(std::int64_t first, std::int64_t count, std::int16_t* out, QString* error) {
        if (soxr_ == nullptr || first != outPos_) {
            if (!restartConverter(first)) return fail(error, changedMessage(info_.path));
        }
        std::vector<float> converted(std::size_t(BlockFrames) * 2);
        const std::int64_t end = first + count;
        while (outPos_ < end) {
            std::size_t inFrames = 0;
            if (!inputDone_) {
                const std::int64_t left = file_.info().frames - filePos_;
                inFrames = std::size_t(std::min(BlockFrames, left));
                if (inFrames > 0 && !readFloats(std::int64_t(inFrames)))
                    return fail(error, changedMessage(info_.path));
                if (inFrames == 0) inputDone_ = true;
            }
            std::size_t consumed = 0;
            std::size_t produced = 0;
            const float* in = inputDone_ ? nullptr : buffer_.data();
            // Everything given is taken in; what comes out may lag behind by the filter.
            do {
                if (soxr_process(soxr_, in, inFrames, &consumed, converted.data(),
                                 std::size_t(BlockFrames), &produced) != nullptr)
                    return fail(error, undecodableMessage(info_.path));
                if (in != nullptr) in += consumed * 2;
                inFrames -= consumed;
                consume(converted.data(), std::int64_t(produced), first, end, out);
            } while ((inFrames > 0 || (inputDone_ && produced > 0)) && outPos_ < end);
            if (inputDone_ && produced == 0) break;
        }
        // The converter's total may fall short of the length the header promised by a
        // frame or two: the rest is silence.
        for (; outPos_ < end; ++outPos_) {
            if (outPos_ >= first) out[(outPos_ - first) * 2] = out[(outPos_ - first) * 2 + 1] = 0;
        }
        return true;
    }

    void consume(const float* samples, std::int64_t frames, std::int64_t first, std::int64_t end,
                 std::int16_t* out) {
        for (std::int64_t i = 0; i < frames; ++i, ++outPos_) {
            if (outPos_ < first || outPos_ >= end) continue;
            for (int c = 0; c < 2; ++c)
                out[(outPos_ - first) * 2 + c] = toSample(samples[i * 2 + c], outPos_, c);
        }
    }

    AudioFileInfo info_;
    SndFile file_;
    bool exact_ = false;
    std::int64_t filePos_ = 0;
    std::vector<float> buffer_;
    soxr_t soxr_ = nullptr;
    std::int64_t outPos_ = 0;
    bool inputDone_ = false;
};

// A data track is no sound: whatever a play reaches of it is silence.
class SilentDecoder : public AudioDecoder {
  public:
    bool read(std::int64_t /*first*/, std::int64_t count, std::int16_t* out,
              QString* /*error*/) override {
        std::fill(out, out + count * 2, std::int16_t{0});
        return true;
    }
};

class RawDecoder : public AudioDecoder {
  public:
    explicit RawDecoder(const AudioFileInfo& info) : info_(info), file_(info.path) {}

    bool start(QString* error) {
        if (!file_.open(QIODevice::ReadOnly) || file_.size() != info_.size)
            return fail(error, changedMessage(info_.path));
        return true;
    }

    bool read(std::int64_t first, std::int64_t count, std::int16_t* out, QString* error) override {
        const qint64 bytes = count * RawBytesPerFrame;
        if (!file_.seek(first * RawBytesPerFrame) ||
            file_.read(reinterpret_cast<char*>(out), bytes) != bytes)
            return fail(error, changedMessage(info_.path));
        // CD audio is little-endian; the samples are in this machine's order from here on.
        const bool big = info_.kind == FileKind::RawBigEndian;
        auto* bytesOut = reinterpret_cast<unsigned char*>(out);
        for (std::int64_t i = 0; i < count * 2; ++i) {
            const unsigned char* b = bytesOut + i * 2;
            const auto value =
                static_cast<std::uint16_t>(big ? (b[0] << 8) | b[1] : (b[1] << 8) | b[0]);
            out[i] = static_cast<std::int16_t>(value);
        }
        return true;
    }

  private:
    AudioFileInfo info_;
    QFile file_;
};

QString tagText(const TagLib::String& text) {
    return QString::fromStdString(text.to8Bit(true)).trimmed();
}

// TagLib reads RIFF INFO text as Latin-1, whatever it holds; libsndfile and most
// programs write UTF-8 there. The bytes back, then UTF-8 where they are valid UTF-8.
QString infoText(const TagLib::RIFF::Info::Tag& info, const char* field) {
    const TagLib::ByteVector bytes = info.fieldText(field).data(TagLib::String::Latin1);
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(raw);
    return (utf8.hasError() ? QString::fromLatin1(raw) : text).trimmed();
}

// A WAV file's tags are an ID3v2 chunk or a LIST/INFO chunk, or both: FileRef shows only
// the ID3v2 one, so what it lacks comes from the INFO chunk.
void readInfoTag(const TagLib::FileRef& ref, AudioFileInfo* info) {
    auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file());
    if (wav == nullptr || !wav->hasInfoTag()) return;
    const TagLib::RIFF::Info::Tag& tags = *wav->InfoTag();
    if (info->title.isEmpty()) info->title = infoText(tags, "INAM");
    if (info->performer.isEmpty()) info->performer = infoText(tags, "IART");
    if (info->album.isEmpty()) info->album = infoText(tags, "IPRD");
    // ITRK is what libsndfile and others write; IPRT is where TagLib puts the number.
    for (const char* field : {"ITRK", "IPRT"}) {
        if (info->trackNumber <= 0) info->trackNumber = infoText(tags, field).toInt();
    }
}

// TagLib writes what it finds odd in a file to standard error, and so does libmpg123
// under libsndfile; the file plays all the same, or fails with our message, and the
// user's terminal is not the place for either.
class QuietTagLib : public TagLib::DebugListener {
  public:
    void printMessage(const TagLib::String& /*msg*/) override {}
};

void quietLibraries() {
    (void)mpg123KeptQuiet();
    static QuietTagLib quiet;
    static const bool installed = [] {
        TagLib::setDebugListener(&quiet);
        return true;
    }();
    (void)installed;
}

void readTags(AudioFileInfo* info) {
    quietLibraries();
    const TagLib::FileRef ref(QFile::encodeName(info->path).constData(), false);
    if (ref.isNull()) return;
    if (const TagLib::Tag* tag = ref.tag()) {
        info->title = tagText(tag->title());
        info->performer = tagText(tag->artist());
        info->album = tagText(tag->album());
        info->trackNumber = static_cast<int>(tag->track());
    }
    readInfoTag(ref, info);
}

}  // namespace

QString quotedFile(const QString& path) {
    return QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
}

QString unreadableMessage(const QString& path, const QString& what) {
    const QFileInfo file(path);
    const QString name = quotedFile(path);
    QString text;
    if (!file.exists()) {
        text = QStringLiteral("No existe %1 %2.").arg(what, name);
    } else if (file.isDir()) {
        text = QStringLiteral("%1 %2 es una carpeta.").arg(what, name);
    } else if (!file.isReadable()) {
        text = QStringLiteral("No tienes permiso para leer %1 %2.").arg(what, name);
    } else {
        text = QStringLiteral("No se puede leer %1 %2.").arg(what, name);
    }
    text[0] = text[0].toUpper();
    return text;
}

QString titleFromFileName(const QString& path) {
    // "01 - ", "01. ", "1-01 ", "01_", "01 ": a number and what separates it from the name.
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*(?:\d{1,2}[-.]\d{1,3}|\d{1,3})[\s\-._)\]]+)"));
    QString stem = QFileInfo(path).completeBaseName();
    if (!stem.contains(QLatin1Char(' '))) stem.replace(QLatin1Char('_'), QLatin1Char(' '));
    const QString title = stem.mid(number.match(stem).capturedLength()).trimmed();
    return title.isEmpty() ? stem.trimmed() : title;
}

bool probeAudioFile(const QString& path, FileKind kind, AudioFileInfo* info, QString* error) {
    const QFileInfo file(path);
    if (!file.isFile()) return fail(error, unreadableMessage(path, QStringLiteral("el archivo")));
    info->path = path;
    info->kind = kind;
    info->size = file.size();
    info->modified = file.lastModified();
    if (kind != FileKind::Sound) {
        info->frames = file.size() / RawBytesPerFrame;
        return true;
    }
    if (!file.isReadable())
        return fail(error, unreadableMessage(path, QStringLiteral("el archivo")));
    SndFile sound;
    if (!sound.open(path)) return fail(error, openFailure(path, sf_error(nullptr)));
    const SF_INFO& sf = sound.info();
    if (sf.channels < 1 || sf.channels > 2) {
        return fail(error, QStringLiteral("El archivo %1 tiene %2 canales; solo se pueden usar "
                                          "archivos mono o estéreo.")
                               .arg(quotedFile(path))
                               .arg(sf.channels));
    }
    if (sf.samplerate <= 0 || sf.frames <= 0) return fail(error, undecodableMessage(path));
    // The end of the audio must decode: a file cut short still has the header's length.
    const std::int64_t tail = std::min<std::int64_t>(BlockFrames, sf.frames);
    std::vector<float> samples(std::size_t(tail) * std::size_t(sf.channels));
    if (sf_seek(sound.get(), sf.frames - tail, SEEK_SET) != sf.frames - tail ||
        sf_readf_float(sound.get(), samples.data(), tail) != tail)
        return fail(error, undecodableMessage(path));
    info->sampleRate = sf.samplerate;
    info->channels = sf.channels;
    info->frames = cdFramesOf(sf.frames, sf.samplerate);
    readTags(info);
    return true;
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(const AudioFileInfo& info, QString* error) {
    const QFileInfo now(info.path);
    if (!now.isFile() || now.size() != info.size || now.lastModified() != info.modified) {
        fail(error, changedMessage(info.path));
        return nullptr;
    }
    if (info.kind == FileKind::DataSectors) return std::make_unique<SilentDecoder>();
    if (info.kind == FileKind::Sound) {
        auto decoder = std::make_unique<SoundDecoder>(info);
        if (!decoder->start(error)) return nullptr;
        return decoder;
    }
    auto decoder = std::make_unique<RawDecoder>(info);
    if (!decoder->start(error)) return nullptr;
    return decoder;
}

}  // namespace cdaudio
