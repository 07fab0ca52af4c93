// libcue's scanner keeps its state in globals from one sheet to the next: whatever a
// sheet leaves behind must not change how the next one reads.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QTemporaryDir>

#include "backends/backends_support.h"
#include "backends/cue_sheet.h"

namespace cdaudio {
namespace {

using testing::testSamples;
using testing::writeSound;
using testing::writeText;

class CueSheetScannerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(writeSound(dir_.filePath(QStringLiteral("a.wav")),
                               SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                               testSamples(3 * 44100, 2, 1)));
    }

    bool read(const QByteArray& sheet, DiscLayout* layout, QString* error = nullptr) {
        const QString path = dir_.filePath(QStringLiteral("sheet.cue"));
        EXPECT_TRUE(writeText(path, sheet));
        QString ignored;
        return readCueSheet(path, layout, error != nullptr ? error : &ignored);
    }

    QTemporaryDir dir_;
};

TEST_F(CueSheetScannerTest, ASheetReadsTheSameAfterOneThatEndsInsideALine) {
    const QByteArray good =
        "PERFORMER \"Ana\"\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
    // Each leaves the scanner in another state: waiting for a name, in a comment, in a
    // ReplayGain value.
    const char* const broken[] = {
        "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n    PERFORMER ",
        "TITLE",
        "REM COMMENT no newline",
        "REM REPLAYGAIN_ALBUM_GAIN",
        "REM REPLAYGAIN_ALBUM_GAIN -6.5 dB",
    };
    for (const char* before : broken) {
        SCOPED_TRACE(before);
        DiscLayout ignored;
        read(before, &ignored);
        DiscLayout layout;
        ASSERT_TRUE(read(good, &layout));
        ASSERT_EQ(layout.tracks.size(), 2u);
        EXPECT_EQ(layout.tracks[0].text.performer, QStringLiteral("Ana"));
        EXPECT_EQ(layout.tracks[1].firstFrame, 75 * FramesPerSector);
    }
}

TEST_F(CueSheetScannerTest, ASheetWithANulIsRefused) {
    // libcue would stop at the NUL and lay out a disc of the first track alone.
    static const char text[] =
        "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "\0  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n";
    const QByteArray sheet(text, sizeof text - 1);
    DiscLayout layout;
    QString error;
    EXPECT_FALSE(read(sheet, &layout, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("sheet.cue"))) << error.toStdString();
}

}  // namespace
}  // namespace cdaudio
