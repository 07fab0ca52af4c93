// Whole sound files read into memory: any channel count as stereo, the file's own rate,
// and one clause for a file that is none.
#include "sides/sound_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, int channels, int rate, const std::vector<float>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(file);
}

TEST(SoundFile, ReadsAnyChannelsAsStereo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int channels;
        std::vector<float> samples;
        std::vector<float> stereo;
    };
    const Case cases[] = {
        {1, {0.5F, -0.25F}, {0.5F, 0.5F, -0.25F, -0.25F}},
        {2, {0.5F, -0.25F, 0.125F, 0.0F}, {0.5F, -0.25F, 0.125F, 0.0F}},
        {3, {0.5F, -0.25F, 0.75F, 0.125F, 0.0F, 0.75F}, {0.5F, -0.25F, 0.125F, 0.0F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        const QString path = dir.filePath(QStringLiteral("%1.wav").arg(c.channels));
        writeFile(path, c.channels, 48000, c.samples);
        QString failure;
        const auto read = sides::readSoundFile(path, &failure);
        ASSERT_TRUE(read) << failure.toStdString();
        EXPECT_EQ(read->rate, 48000);
        EXPECT_EQ(read->stereo, c.stereo);
    }
}

TEST(SoundFile, SaysWhyAFileCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile text(dir.filePath(QStringLiteral("nota.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no es sonido");
    text.close();
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {dir.filePath(QStringLiteral("nota.wav")), QStringLiteral("no es un archivo de sonido")},
        {dir.filePath(QStringLiteral("ninguno.wav")), QStringLiteral("el archivo no existe")},
        {dir.path(), QStringLiteral("carpeta")},
    };
    for (const auto& c : cases) {
        QString failure;
        EXPECT_FALSE(sides::readSoundFile(c.path, &failure));
        EXPECT_TRUE(failure.contains(c.says)) << failure.toStdString();
    }
}

}  // namespace
