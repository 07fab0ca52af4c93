// The level picture as a meter of the tape, through the whole program and the PulseAudio
// null sink: during a recording it follows what the output plays (two looks a second apart
// differ, and its accessible description tells the levels), and once the recording is
// stopped it is the picture it was, to the pixel.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <numbers>

#include "backends/backends_support.h"
#include "program_rig_support.h"
#include "prompt_answerer_support.h"
#include "windows/media_control.h"
#include "windows/picture_box.h"

namespace {

using Samples = std::vector<std::int16_t>;

// A song that swells from -45 to -3 dBFS over its 10 s, the right channel 6 dB below the
// left: more than 4 dB a second, more than any step of the meter's scale above -38 dBFS,
// so that the meter stands elsewhere each second.
Samples swelling(std::int64_t frames) {
    Samples out;
    out.reserve(std::size_t(frames) * 2);
    for (std::int64_t f = 0; f < frames; ++f) {
        const double db = -45.0 + 42.0 * double(f) / double(frames);
        const double amplitude = 32767.0 * std::pow(10.0, db / 20.0);
        const double v = std::sin(2.0 * std::numbers::pi * 440.0 * double(f) / 44100.0);
        out.push_back(static_cast<std::int16_t>(std::lround(amplitude * v)));
        out.push_back(static_cast<std::int16_t>(std::lround(amplitude * 0.5 * v)));
    }
    return out;
}

class MeterTapeTest : public tape::ProgramRig {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRig::SetUp());
        if (IsSkipped()) return;
        shotPrefix_ = QStringLiteral("meter-");
        folder_ = dir_.filePath(QStringLiteral("Crece"));
        ASSERT_TRUE(QDir().mkpath(folder_));
        const cdaudio::testing::Tags tags{QStringLiteral("Crece"), QString(),
                                          QStringLiteral("Crece"), 1};
        ASSERT_TRUE(cdaudio::testing::writeSound(QDir(folder_).filePath(QStringLiteral("1.wav")),
                                                 SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                                                 swelling(std::int64_t{44100} * 10), tags));
    }

    QImage look() {
        auto& box = widget<windows::PictureWidget>("Picture32");
        return box.grab().toImage();
    }

    QString folder_;
};

TEST_F(MeterTapeTest, MovesWithTheTapeAndRestsAsThePictureOnceStopped) {
    answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
    ASSERT_NO_FATAL_FAILURE(ProgramRig::startProgram({folder_}));
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 1);
    click("Go");
    ASSERT_TRUE(device_->playEnabled()) << answerer_->texts().join(QLatin1Char('\n')).toStdString();
    auto& box = widget<windows::PictureWidget>("Picture32");
    const QImage atRest = look();
    const QString restDescription = box.accessibleDescription();
    atRest.save(shots_ + QStringLiteral("/meter-0-rest.png"));

    recording_ = true;
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    ASSERT_TRUE(
        waitFor([&] { return box.accessibleDescription().contains(QLatin1String("dBFS")); }, 5000))
        << box.accessibleDescription().toStdString();
    waitFor([] { return false; }, 2000);
    const QImage first = look();
    const QString said = box.accessibleDescription();
    waitFor([] { return false; }, 1000);
    const QImage second = look();
    first.save(shots_ + QStringLiteral("/meter-1-playing.png"));
    second.save(shots_ + QStringLiteral("/meter-2-a-second-on.png"));
    screenshot(QStringLiteral("3-window-playing"));
    EXPECT_EQ(first.size(), atRest.size()) << "the meter keeps the picture's place and size";
    EXPECT_NE(first, second) << "a second on, the tape is louder";
    EXPECT_NE(first, atRest);
    // Two seconds in or more: above -37 dBFS left, the right 6 dB below.
    static const QRegularExpression levels(
        QStringLiteral("^Izquierdo \u2212(\\d+),(\\d) dBFS, derecho \u2212(\\d+),(\\d) dBFS$"));
    const QRegularExpressionMatch m = levels.match(said);
    ASSERT_TRUE(m.hasMatch()) << said.toStdString();
    const double left = -(m.captured(1).toDouble() + m.captured(2).toDouble() / 10.0);
    const double right = -(m.captured(3).toDouble() + m.captured(4).toDouble() / 10.0);
    EXPECT_NEAR(left - right, 6.0, 0.2);
    EXPECT_GT(left, -37.5);
    EXPECT_LT(left, -3.0);

    // Paused: the tape stands still, and so does what the meter shows once fallen (its
    // marks held 1.5 s, then falling from full scale to below its scale in 2 s).
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Pause), Qt::LeftButton);
    waitFor([] { return false; }, 4500);
    const QImage paused = look();
    paused.save(shots_ + QStringLiteral("/meter-4-paused.png"));
    EXPECT_NE(paused, atRest) << "a paused recording is still a recording";
    EXPECT_EQ(box.accessibleDescription(),
              QStringLiteral("Izquierdo en silencio, derecho en silencio"));
    waitFor([] { return false; }, 500);
    EXPECT_EQ(look(), paused);

    // Stopped from the pause: the picture as it was, and no poll any more.
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    waitFor([] { return false; }, 300);
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Stop), Qt::LeftButton);
    recording_ = false;
    waitFor([] { return false; }, 300);
    const QImage stopped = look();
    stopped.save(shots_ + QStringLiteral("/meter-5-stopped.png"));
    EXPECT_EQ(stopped, atRest);
    EXPECT_EQ(box.accessibleDescription(), restDescription);
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(look(), atRest) << "at rest the picture stays";
}

// A silent run plays nothing aloud: its meter stays the picture through the recording,
// rather than moving with sound nobody hears.
TEST_F(MeterTapeTest, ASilentRunKeepsThePictureAtRest) {
    answerer_ = std::make_unique<tape::PromptAnswerer>(clock_);
    ASSERT_NO_FATAL_FAILURE(
        ProgramRig::startProgram({folder_}, {}, {QStringLiteral("--no-sound")}));
    click("Añadir");
    ASSERT_EQ(state().NumCanciones, 1);
    click("Go");
    ASSERT_TRUE(device_->playEnabled());
    auto& box = widget<windows::PictureWidget>("Picture32");
    const QImage atRest = look();
    const QString restDescription = box.accessibleDescription();
    recording_ = true;
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Play), Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return main_->timer1().isActive(); }, 5000));
    waitFor([] { return false; }, 1500);
    EXPECT_EQ(look(), atRest);
    EXPECT_EQ(box.accessibleDescription(), restDescription);
    QTest::mouseClick(&main_->mediaControl().button(cdaudio::Button::Stop), Qt::LeftButton);
    recording_ = false;
}

}  // namespace
