#include "sides/sound_file.h"

#include <sndfile.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/whole_file.h"

namespace sides {

QString writeSoundFile(const QString& path, Format format, const std::vector<std::int16_t>& stereo,
                       const FileTags& tags) {
    if (QString why = files::replaceTrouble(path); !why.isEmpty()) return why;
    QString failure;
    const std::unique_ptr<FileOutput> output = FileOutput::create(path, format, &failure);
    if (!output) return failure;
    const auto frames = static_cast<std::int64_t>(stereo.size() / 2);
    std::int64_t done = 0;
    while (done < frames) {
        const std::int64_t room = std::max<std::int64_t>(1, output->framesFree());
        const std::int64_t wrote =
            output->write(stereo.data() + 2 * done, std::min(room, frames - done));
        if (wrote <= 0 || output->state() == cdaudio::PcmOutput::State::Failed) {
            QString error = output->error();
            output->stop();
            return error.isEmpty() ? QStringLiteral("no se ha podido escribir el archivo") : error;
        }
        done += wrote;
    }
    if (QString error = output->close(tags); !error.isEmpty()) return error;
    return output->commit();
}

std::optional<SoundRecording> readSoundFile(const QString& path, QString* failure) {
    const QFileInfo info(path);
    if (!info.exists()) {
        *failure = QStringLiteral("el archivo no existe");
        return std::nullopt;
    }
    if (!info.isFile()) {
        *failure =
            info.isDir() ? files::readTrouble(EISDIR, path) : QStringLiteral("no es un archivo");
        return std::nullopt;
    }
    if (!info.isReadable()) {
        *failure = files::readTrouble(EACCES, path);
        return std::nullopt;
    }
    SF_INFO format{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &format);
    if (!file) {
        *failure = QStringLiteral("no es un archivo de sonido que se pueda leer");
        return std::nullopt;
    }
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    if (format.channels < 1 || format.samplerate < 1) {
        *failure = QStringLiteral("no es un archivo de sonido que se pueda leer");
        return std::nullopt;
    }
    if (static_cast<double>(format.frames) > LongestRecordingSeconds * format.samplerate) {
        *failure = QStringLiteral("dura más de %1 minutos")
                       .arg(static_cast<int>(LongestRecordingSeconds / 60.0));
        return std::nullopt;
    }
    SoundRecording recording;
    recording.rate = format.samplerate;
    const auto channels = static_cast<std::size_t>(format.channels);
    std::vector<float> block(channels * 65536);
    recording.stereo.reserve(static_cast<std::size_t>(std::max<sf_count_t>(0, format.frames)) * 2);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), 65536);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &block[static_cast<std::size_t>(i) * channels];
            recording.stereo.push_back(frame[0]);
            recording.stereo.push_back(channels > 1 ? frame[1] : frame[0]);
        }
    }
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        *failure = QStringLiteral("no se ha podido leer entero");
        return std::nullopt;
    }
    return recording;
}

}  // namespace sides
