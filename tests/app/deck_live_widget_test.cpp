// The deck's check live, through a sound server of the test's own: the dialog plays the
// test signal through the program's player into the null sink; a simulated deck records
// that sink's monitor and plays a changed copy (fast, quieter, one channel late, a little
// hiss) into a second null sink; the dialog records that sink's monitor as its input,
// finds the signal and analyses it. Its figures are those of the same deck's copy made
// here offline, within the analysis's accuracy. The signal plays in real time (about
// three minutes): this is the one test that plays it whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <array>
#include <cmath>
#include <cstring>
#include <iostream>
#include <numbers>

#include "app/monitor_recording_support.h"
#include "backends/sound_input.h"
#include "backends/sound_output.h"
#include "deck/deck_analysis.h"
#include "deck/deck_signal.h"
#include "doubles/scripted_message_boxes.h"
#include "doubles/sound_server_support.h"
#include "windows/deck_ui.h"

namespace {

constexpr int Rate = cdaudio::RecordRate;
const QString DeckLine = QStringLiteral("deck_line");

QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// What the simulated deck does to what it hears: it runs fast by SpeedPercent (so it
// plays the signal back in less time: output frame n is input frame n·(1 + s)), plays it
// GainDb lower, the right channel RightDelayFrames late, with white hiss at HissDbfs.
// Interpolated with a Lanczos kernel of 8 lobes, looked up in a table of phases.
class DeckModel {
  public:
    static constexpr double SpeedPercent = 1.0;
    static constexpr double GainDb = -2.0;
    static constexpr double RightDelayFrames = 0.3;
    static constexpr double HissDbfs = -70.0;

    DeckModel() {
        for (int p = 0; p <= Phases; ++p) {
            const double fraction = double(p) / Phases;
            for (int k = 0; k < Taps; ++k) {
                const double x = fraction + Lobes - 1 - k;  // distance from tap k
                table_[p][k] = static_cast<float>(lanczos(x));
            }
        }
    }

    // Takes frames of the deck's input (interleaved stereo, -1..1) and appends to out the
    // frames that can be made of what came so far.
    void feed(const float* in, std::size_t frames, std::vector<float>& out) {
        for (std::size_t f = 0; f < frames; ++f) {
            left_.push_back(in[2 * f]);
            right_.push_back(in[2 * f + 1]);
        }
        const double ratio = 1.0 + SpeedPercent / 100.0;
        const double gain = std::pow(10.0, GainDb / 20.0);
        const double hiss = std::pow(10.0, HissDbfs / 20.0) * std::sqrt(3.0);  // uniform: rms
        for (;;) {
            const double at = double(made_) * ratio;
            const double rightAt = at - RightDelayFrames;
            if (std::floor(at) + Lobes >= double(base_ + std::int64_t(left_.size()))) break;
            out.push_back(static_cast<float>(gain * sample(left_, at) + hiss * noise()));
            out.push_back(static_cast<float>(gain * sample(right_, rightAt) + hiss * noise()));
            ++made_;
        }
        // What no later frame needs goes.
        const auto keepFrom =
            static_cast<std::int64_t>(std::floor(double(made_) * ratio)) - 2 * Lobes;
        if (keepFrom - base_ > 1 << 16) {
            const auto drop = static_cast<std::ptrdiff_t>(keepFrom - base_);
            left_.erase(left_.begin(), left_.begin() + drop);
            right_.erase(right_.begin(), right_.begin() + drop);
            base_ = keepFrom;
        }
    }

  private:
    static constexpr int Lobes = 8;
    static constexpr int Taps = 2 * Lobes;
    static constexpr int Phases = 1024;

    static double lanczos(double x) {
        if (std::abs(x) < 1e-12) return 1.0;
        if (std::abs(x) >= Lobes) return 0.0;
        const double px = std::numbers::pi * x;
        return Lobes * std::sin(px) * std::sin(px / Lobes) / (px * px);
    }

    double sample(const std::vector<float>& channel, double at) const {
        if (at < 0) return 0.0;
        const auto whole = static_cast<std::int64_t>(std::floor(at));
        const double phase = (at - double(whole)) * Phases;
        const auto p = static_cast<int>(phase);
        const double w = phase - p;
        double sum = 0.0;
        for (int k = 0; k < Taps; ++k) {
            const std::int64_t i = whole - (Lobes - 1) + k - base_;
            if (i < 0 || i >= std::int64_t(channel.size())) continue;
            const double tap = (1 - w) * table_[p][k] + w * table_[p + 1][k];
            sum += tap * channel[static_cast<std::size_t>(i)];
        }
        return sum;
    }

    // Uniform in -1..1, the same sequence every run.
    double noise() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state_ >> 11) / double(1ULL << 53) * 2.0 - 1.0;
    }

    std::array<std::array<float, Taps>, Phases + 1> table_{};
    std::vector<float> left_;
    std::vector<float> right_;
    std::int64_t base_ = 0;  // the input frame left_[0] holds
    std::int64_t made_ = 0;  // output frames made
    std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

// The deck between the two sinks: parec on the null sink's monitor, the model, pacat into
// the deck's line sink; run by the window's thread as parec delivers.
class SimulatedDeck {
  public:
    SimulatedDeck() {
        QObject::connect(&parec_, &QProcess::readyReadStandardOutput, [this] { pass(); });
    }
    ~SimulatedDeck() {
        for (QProcess* process : {&parec_, &pacat_}) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
    SimulatedDeck(const SimulatedDeck&) = delete;
    SimulatedDeck& operator=(const SimulatedDeck&) = delete;

    bool start() {
        pacat_.start(QStringLiteral("pacat"),
                     {QStringLiteral("--playback"), QStringLiteral("--device=") + DeckLine,
                      QStringLiteral("--raw"), QStringLiteral("--format=float32le"),
                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                      QStringLiteral("--latency-msec=3000")});
        parec_.start(QStringLiteral("parec"),
                     {QStringLiteral("--device=grabeta_null.monitor"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                      QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
        if (!pacat_.waitForStarted(5000) || !parec_.waitForStarted(5000)) return false;
        // The deck runs fast, so it makes fewer frames than its line sink plays in the same
        // time: 1 % of the run goes missing. Where a playback runs dry the server plays
        // silence instead; PipeWire's PulseAudio service does so a quantum at a time every
        // few seconds, holes the analysis reads as flutter, as noise and as a lower level.
        // (PulseAudio hid the shortfall only because it waited for pacat's 3 s of latency
        // before it started to play.) So the deck starts with a lead of silence, longer
        // than all it falls behind over the whole run, queued on pacat's input: its line
        // never runs dry, on either server, and what the program records is continuous.
        const double runSeconds = deck::signalSeconds() + 60.0;
        const auto leadFrames = static_cast<qint64>(
            std::ceil((DeckModel::SpeedPercent / 100.0 * runSeconds + 1.0) * Rate));
        const QByteArray lead(static_cast<qsizetype>(leadFrames * 2 * sizeof(float)), '\0');
        return pacat_.write(lead) == lead.size();
    }

  private:
    void pass() {
        pending_ += parec_.readAllStandardOutput();
        const auto frames = static_cast<std::size_t>(pending_.size() / 4);
        if (frames == 0) return;
        std::vector<float> in(2 * frames);
        const auto* samples = reinterpret_cast<const std::int16_t*>(pending_.constData());
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = samples[i] / 32768.0F;
        pending_.remove(0, static_cast<qsizetype>(frames * 4));
        std::vector<float> out;
        model_.feed(in.data(), frames, out);
        pacat_.write(reinterpret_cast<const char*>(out.data()),
                     static_cast<qint64>(out.size() * sizeof(float)));
    }

    QProcess parec_;
    QProcess pacat_;
    QByteArray pending_;
    DeckModel model_;
};

TEST(DeckLive, TheSignalThroughASimulatedDeckIsAnalysedAsOffline) {
    if (const QString why = tape::monitorUnavailableReason(); !why.isEmpty())
        SKIP_WITHOUT_SOUND_SERVER(why.toStdString());
    // The deck's line output: a sink at the input's own format, so that nothing is
    // rounded on the way.
    const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                  QStringLiteral("sink_name=") + DeckLine,
                                  QStringLiteral("rate=44100"), QStringLiteral("format=float32le"),
                                  QStringLiteral("channels=2"), QStringLiteral("norewinds=1")});
    ASSERT_FALSE(module.isEmpty());
    struct Unload {
        QString module;
        ~Unload() { pactl({QStringLiteral("unload-module"), module}); }
    } unload{module};

    // What the deck makes of the signal, offline: the figures to match.
    std::vector<float> copy;
    {
        std::vector<float> sent(2 * Rate, 0.0F);  // a second of silence first
        for (const std::int16_t s : deck::testSignal()) sent.push_back(s / 32768.0F);
        sent.resize(sent.size() + 2 * Rate, 0.0F);
        DeckModel model;
        model.feed(sent.data(), sent.size() / 2, copy);
    }
    const auto offline = deck::analyse(copy, Rate);
    ASSERT_TRUE(std::holds_alternative<deck::Figures>(offline))
        << std::get<QString>(offline).toStdString();
    const deck::Figures& want = std::get<deck::Figures>(offline);

    SimulatedDeck deckBetween;
    ASSERT_TRUE(deckBetween.start());
    const std::unique_ptr<cdaudio::PcmPlayer> player =
        cdaudio::createSoundPlayer(QByteArray(tape::NullSink));
    ASSERT_NE(player, nullptr);
    doubles::ScriptedMessageBoxes boxes;
    windows::DeckDialog dialog(
        player.get(),
        [](base::Failure* why) {
            return cdaudio::openSoundRecorder(DeckLine.toUtf8() + ".monitor", why);
        },
        boxes);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A deck that plays back as it records (three heads): listening first, then the signal.
    QTest::mouseClick(&dialog.listenButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.listening())
        << (boxes.shown.empty() ? "" : boxes.shown.front().text.toStdString());
    QTest::qWait(500);
    QTest::mouseClick(&dialog.recordButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.playing());
    const int signalMs = static_cast<int>(1000 * deck::signalSeconds());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog.listenStatus().text().startsWith(QStringLiteral("Señal encontrada")); },
        30000))
        << dialog.listenStatus().text().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.result().has_value() || !boxes.shown.empty(); },
                                signalMs + 90000));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    // The listening ends a second after the signal's end has come back through the deck;
    // the player tells its own end once the server has played out all it was given. The
    // two need not come in that order.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return dialog.recordStatus().text().startsWith(QStringLiteral("Señal grabada entera"));
        },
        10000))
        << dialog.recordStatus().text().toStdString();

    const deck::Figures& got = *dialog.result();
    EXPECT_NEAR(got.speedPercent, want.speedPercent, 0.05);
    EXPECT_NEAR(got.speedPercent, DeckModel::SpeedPercent, 0.05) << "the deck's own speed";
    const auto flutter = [](double expected) { return std::max(0.05 * expected, 0.005); };
    EXPECT_NEAR(got.flutterWeightedPercent, want.flutterWeightedPercent,
                flutter(want.flutterWeightedPercent));
    EXPECT_NEAR(got.flutterUnweightedPercent, want.flutterUnweightedPercent,
                flutter(want.flutterUnweightedPercent));
    EXPECT_NEAR(got.levelDb, want.levelDb, 0.1);
    EXPECT_NEAR(got.levelDb, DeckModel::GainDb, 0.1) << "the deck's own gain";
    EXPECT_NEAR(got.azimuthDegrees, want.azimuthDegrees, 3.0);
    EXPECT_NEAR(got.noiseDb, want.noiseDb, 1.0);
    ASSERT_EQ(got.response.size(), want.response.size());
    for (std::size_t i = 0; i < got.response.size(); ++i) {
        SCOPED_TRACE(got.response[i].hz);
        EXPECT_EQ(got.response[i].hz, want.response[i].hz);
        EXPECT_NEAR(got.response[i].leftDb, want.response[i].leftDb, 0.2);
        EXPECT_NEAR(got.response[i].rightDb, want.response[i].rightDb, 0.2);
    }
    std::cout << "live:    " << deck::toJson(got).toStdString()
              << "\noffline: " << deck::toJson(want).toStdString() << '\n';
    QTest::qWait(50);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    dialog.grab().save(shots + QStringLiteral("/deck-live-result.png"));
}

}  // namespace
