// The sound input on libpulse against a real sound server of the test's own: a recording
// of an output's monitor holds what was played into that output, sample for sample; an
// input that goes away ends the recording naming it; the list of inputs holds the
// monitors and follows the server's events.

#include <gtest/gtest.h>

#include <QProcess>
#include <vector>

#include "backends/pulse_source.h"
#include "backends/sound_input.h"
#include "doubles/cdaudio_support.h"
#include "doubles/sound_server_support.h"

namespace cdaudio {
namespace {

using sound_test::pactl;
using sound_test::waitFor;

const QByteArray NullSink = "grabeta_null";
const QByteArray Line = "grabeta_line";
const QString LineName = QStringLiteral("Entrada_de_linea");

QList<QByteArray> inputIds() {
    QList<QByteArray> ids;
    for (const SoundInput& input : systemInputs()) ids.append(input.id);
    return ids;
}

class PulseSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        cdaudio_test::ensureCoreApplication();
        if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                 .contains(QString::fromUtf8('\t' + NullSink + '\t')))
            SKIP_WITHOUT_SOUND_SERVER("no PulseAudio server with the null sink "
                                      << NullSink.toStdString()
                                      << " (scripts/with-sound-server.sh gives one)");
    }
};

// A ramp played with pacat into the line's sink comes back from its monitor as floats,
// every frame of it in order, none lost or doubled.
TEST_F(PulseSourceTest, RecordsWhatAnOutputPlaysFromItsMonitor) {
    sound_test::NullSinkModule line(Line, LineName);
    ASSERT_TRUE(line.loaded());
    base::Failure why;
    const std::unique_ptr<SoundRecorder> recorder = openSoundRecorder(Line + ".monitor", &why);
    ASSERT_NE(recorder, nullptr) << why.text.toStdString();
    EXPECT_EQ(recorder->inputName(), QStringLiteral("Monitor of ") + LineName);

    constexpr int Frames = 2 * RecordRate;
    QByteArray bytes(Frames * 4, Qt::Uninitialized);
    auto* samples = reinterpret_cast<std::int16_t*>(bytes.data());
    for (int f = 0; f < Frames; ++f) {
        samples[2 * f] = static_cast<std::int16_t>(1 + (f * 37) % 20000);
        samples[2 * f + 1] = static_cast<std::int16_t>(-samples[2 * f]);
    }
    QProcess pacat;
    pacat.start(
        QStringLiteral("pacat"),
        {QStringLiteral("--playback"), QStringLiteral("--device=") + QString::fromUtf8(Line),
         QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
         QStringLiteral("--channels=2")});
    ASSERT_TRUE(pacat.waitForStarted(5000));
    pacat.write(bytes);
    pacat.closeWriteChannel();
    ASSERT_TRUE(pacat.waitForFinished(10000));

    std::vector<float> heard;
    ASSERT_TRUE(waitFor(
        [&] {
            recorder->drain(heard);
            std::size_t sounding = 0;
            for (std::size_t i = 0; i < heard.size(); i += 2) sounding += heard[i] != 0.0F;
            return sounding >= std::size_t{Frames};
        },
        5000));
    EXPECT_FALSE(recorder->failure().failed());
    EXPECT_EQ(heard.size() % 2, 0U) << "whole frames";
    std::size_t first = 0;
    while (first < heard.size() && heard[first] == 0.0F) first += 2;
    ASSERT_LE(first + 2 * Frames, heard.size());
    for (int f = 0; f < Frames; ++f) {
        ASSERT_EQ(heard[first + 2 * f], samples[2 * f] / 32768.0F) << f;
        ASSERT_EQ(heard[first + 2 * f + 1], samples[2 * f + 1] / 32768.0F) << f;
    }
}

TEST_F(PulseSourceTest, AnInputThatGoesAwayEndsTheRecordingNamingIt) {
    base::Failure why;
    EXPECT_EQ(openSoundRecorder("grabeta_nowhere", &why), nullptr);
    EXPECT_EQ(why, base::Failure::of(base::Failure::Kind::NotFound,
                                     QStringLiteral("La entrada de sonido «grabeta_nowhere» no "
                                                    "está conectada.")));

    sound_test::NullSinkModule line(Line, LineName);
    ASSERT_TRUE(line.loaded());
    const std::unique_ptr<SoundRecorder> recorder = openSoundRecorder(Line + ".monitor", &why);
    ASSERT_NE(recorder, nullptr) << why.text.toStdString();
    std::vector<float> heard;
    ASSERT_TRUE(waitFor([&] {
        recorder->drain(heard);
        return heard.size() > 2U * RecordRate / 10;
    })) << "the monitor of an idle sink records silence";
    line.unload();
    ASSERT_TRUE(waitFor([&] { return recorder->failure().failed(); }));
    EXPECT_EQ(recorder->failure(),
              base::Failure::of(base::Failure::Kind::DeviceGone,
                                QStringLiteral("La entrada de sonido «Monitor of %1» ha "
                                               "desaparecido.")
                                    .arg(LineName)));
}

// The monitors are inputs; one that comes or goes is told by the server's event.
TEST_F(PulseSourceTest, TheListHoldsTheMonitorsAndFollowsTheServer) {
    QObject context;
    int told = 0;
    watchInputs(&context, [&] { ++told; });
    ASSERT_EQ(inputIds(), QList<QByteArray>{NullSink + ".monitor"});
    EXPECT_EQ(systemInputs().first().description, QStringLiteral("Monitor of Grabeta_null"));
    std::optional<sound_test::NullSinkModule> line;
    line.emplace(Line, LineName);
    ASSERT_TRUE(waitFor([&] { return told > 0; }, 2000));
    EXPECT_EQ(inputIds(), (QList<QByteArray>{NullSink + ".monitor", Line + ".monitor"}));
    ASSERT_FALSE(pactl({QStringLiteral("set-default-source"), QString::fromUtf8(Line + ".monitor")})
                     .isNull());
    ASSERT_TRUE(waitFor([&] { return inputIds().first() == Line + ".monitor"; }, 2000))
        << "a new default comes first";
    told = 0;
    line.reset();
    ASSERT_TRUE(waitFor([&] { return told > 0 && inputIds().size() == 1; }, 2000));
}

}  // namespace
}  // namespace cdaudio
