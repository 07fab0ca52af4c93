// The reference tone as the deck gets it: the player's tone on the output chosen for it,
// recorded from the null sink's monitor. Its frequency and level are the ones asked for,
// and it ends when it is stopped.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/monitor_recording_support.h"
#include "backends/sound_output.h"
#include "doubles/sound_server_support.h"
#include "engine/engine_player.h"

namespace {

TEST(PlayerTone, FrequencyAndLevelOnTheChosenOutputUntilStopped) {
    if (const QString why = tape::monitorUnavailableReason(); !why.isEmpty())
        SKIP_WITHOUT_SOUND_SERVER(why.toStdString());
    QTemporaryDir dir;
    tape::MonitorRecording monitor(QDir(dir.path()).filePath(QStringLiteral("tono.raw")));
    ASSERT_TRUE(monitor.start());
    constexpr double Level = -6.0;
    const std::unique_ptr<cdaudio::PcmPlayer> owned =
        cdaudio::createSoundPlayer(QByteArray(tape::NullSink));
    ASSERT_NE(owned, nullptr);
    auto& player = static_cast<engine::EnginePlayer&>(*owned);
    const QString error = player.startTone(Level);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(player.streamDeviceId(), QByteArray(tape::NullSink));
    QTest::qWait(1500);
    EXPECT_TRUE(player.toneSounding());
    player.stopTone();
    EXPECT_FALSE(player.toneSounding());
    const std::vector<std::int16_t> samples = monitor.stop(600);

    // Where the tone is: from its first sound to its last.
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        if (samples[2 * f] != 0) {
            if (first == 0) first = f;
            last = f;
        }
    }
    ASSERT_GT(last, first + 44100) << "less than a second of tone";
    // A whole second from the middle: 1000 cycles, and the peak asked for.
    const std::size_t from = (first + last) / 2 - 22050;
    int rising = 0;
    std::int16_t peak = 0;
    for (std::size_t f = from; f < from + 44100; ++f) {
        if (samples[2 * f] < 0 && samples[2 * (f + 1)] >= 0) ++rising;
        peak = std::max<std::int16_t>(peak, static_cast<std::int16_t>(std::abs(samples[2 * f])));
        EXPECT_EQ(samples[2 * f], samples[2 * f + 1]) << f;
    }
    EXPECT_NEAR(rising, 1000, 1);
    EXPECT_NEAR(20 * std::log10(peak / 32767.0), Level, 0.05);
    // Stopped: silence to the end of the recording, well over the tail.
    EXPECT_GT(samples.size() / 2 - last, std::size_t{44100 / 10});
}

}  // namespace
