// The deck check from the command line, end to end: the program writes the test signal,
// a simulated deck plays it back into a file, the program analyses that file, and its
// JSON holds the figures the analysis gives in this process.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "deck/deck_analysis.h"
#include "deck/deck_signal.h"
#include "deck/playback_support.h"
#include "sides/sound_file.h"

namespace {

struct Ran {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Ran grabeta(const QStringList& arguments) {
    QProcess program;
    program.start(QStringLiteral(GRABETA_PROGRAM), arguments);
    program.waitForFinished(60000);
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            program.readAllStandardOutput(), program.readAllStandardError()};
}

TEST(DeckRun, TheCommandLineGivesTheFiguresOfTheAnalysis) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString signalPath = dir.filePath(QStringLiteral("señal.flac"));
    const Ran exported = grabeta({QStringLiteral("--export-deck-test"), signalPath});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.isEmpty());

    // The file holds the signal, sample for sample.
    QString failure;
    const auto written = sides::readSoundFile(signalPath, &failure);
    ASSERT_TRUE(written) << failure.toStdString();
    EXPECT_EQ(written->rate, deck::SignalRate);
    std::vector<std::int16_t> signal(written->stereo.size());
    std::transform(written->stereo.begin(), written->stereo.end(), signal.begin(),
                   [](float v) { return static_cast<std::int16_t>(std::lround(v * 32768.0F)); });
    ASSERT_TRUE(signal == deck::testSignal());

    deck::testing::SimulatedDeck d;
    d.speedPercent = 1.5;
    d.flutterHz = 4.0;
    d.flutterPeakPercent = 0.1;
    d.rightDelaySeconds = 30.0 / 360.0 / (deck::AzimuthHz * 1.015);
    d.junkSeconds = 5.0;
    d.noiseRms = 0.0005;
    const auto played = deck::testing::playBack(signal, d);
    std::vector<std::int16_t> samples(played.size());
    std::transform(played.begin(), played.end(), samples.begin(), [](float v) {
        return static_cast<std::int16_t>(
            std::lround(std::clamp(v * 32767.0F, -32768.0F, 32767.0F)));
    });
    const QString playbackPath = dir.filePath(QStringLiteral("reproducción.wav"));
    ASSERT_EQ(sides::writeSoundFile(playbackPath, sides::Format::Wav, samples, {}), QString());

    const Ran analysed =
        grabeta({QStringLiteral("--analyse-deck"), playbackPath, QStringLiteral("--json")});
    ASSERT_EQ(analysed.exitCode, 0) << analysed.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(analysed.out).object();

    const auto recording = sides::readSoundFile(playbackPath, &failure);
    ASSERT_TRUE(recording);
    const auto result = deck::analyse(recording->stereo, recording->rate);
    ASSERT_TRUE(std::holds_alternative<deck::Figures>(result));
    const auto& f = std::get<deck::Figures>(result);
    EXPECT_NEAR(f.speedPercent, 1.5, 0.05);
    EXPECT_NEAR(f.flutterWeightedPercent, 0.1 * std::sqrt(2.0), 0.007);
    EXPECT_NEAR(f.azimuthDegrees, 30.0, 3.0);

    EXPECT_EQ(json.value("speedPercent").toDouble(), f.speedPercent);
    EXPECT_EQ(json.value("flutterWeightedPercent").toDouble(), f.flutterWeightedPercent);
    EXPECT_EQ(json.value("flutterUnweightedPercent").toDouble(), f.flutterUnweightedPercent);
    EXPECT_EQ(json.value("levelDb").toDouble(), f.levelDb);
    EXPECT_EQ(json.value("azimuthDegrees").toDouble(), f.azimuthDegrees);
    EXPECT_EQ(json.value("noiseDb").toDouble(), f.noiseDb);
    const QJsonArray response = json.value("response").toArray();
    ASSERT_EQ(response.size(), static_cast<qsizetype>(f.response.size()));
    for (qsizetype i = 0; i < response.size(); ++i) {
        const QJsonObject band = response[i].toObject();
        EXPECT_EQ(band.value("hz").toDouble(), f.response[static_cast<std::size_t>(i)].hz);
        EXPECT_EQ(band.value("leftDb").toDouble(), f.response[static_cast<std::size_t>(i)].leftDb);
        EXPECT_EQ(band.value("rightDb").toDouble(),
                  f.response[static_cast<std::size_t>(i)].rightDb);
    }

    // Without --json: the text with the readings.
    const Ran described = grabeta({QStringLiteral("--analyse-deck"), playbackPath});
    ASSERT_EQ(described.exitCode, 0);
    EXPECT_EQ(QString::fromLocal8Bit(described.out), deck::describe(f));
}

TEST(DeckRun, FailuresGoToStandardErrorInOneLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("carpeta.flac")));
    std::vector<std::int16_t> second(2 * 44100, 1000);
    const QString shortPath = dir.filePath(QStringLiteral("corta.wav"));
    ASSERT_EQ(sides::writeSoundFile(shortPath, sides::Format::Wav, second, {}), QString());
    struct Failure {
        QStringList arguments;
        const char* says;
    };
    const Failure failures[] = {
        {{"--export-deck-test", dir.filePath("carpeta.flac")}, "carpeta"},
        {{"--analyse-deck", dir.filePath("ninguna.wav")}, "no existe"},
        {{"--analyse-deck", shortPath, "--json"}, "demasiado corta"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.says);
        const Ran run = grabeta(failure.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.out.isEmpty());
        const QString err = QString::fromLocal8Bit(run.err);
        EXPECT_TRUE(err.startsWith("grabeta: ")) << err.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(failure.says))) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1);
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("carpeta.flac")).isDir());
}

}  // namespace
