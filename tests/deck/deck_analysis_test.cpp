// The deck's analysis held to synthetic playbacks: the test signal as decks with known
// faults (speed, wow and flutter, an equaliser, azimuth, level, noise, something else
// before it) would play it back, each figure against what the fault must read.

#include "deck/deck_analysis.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "deck/deck_signal.h"
#include "deck/playback_support.h"

namespace {

using deck::testing::SimulatedDeck;

const std::vector<std::int16_t>& signal() {
    static const std::vector<std::int16_t> made = deck::testSignal();
    return made;
}

struct Case {
    const char* name;
    SimulatedDeck deck;
    double azimuthDegrees;  // the right channel's lag at 10 kHz as played back
};

double noiseDbOf(const SimulatedDeck& deck) {
    const double referenceHz = 400.0 * (1.0 + deck.speedPercent / 100.0);
    const double sent = std::pow(10.0, deck::ReferenceDbfs / 10.0) / 2.0;
    const double level = std::pow(10.0, deck.gainDb / 10.0) *
                         std::pow(deck::testing::equaliserGain(deck, referenceHz), 2.0);
    const double noise =
        deck.noiseRms * deck.noiseRms * deck::testing::aWeightedWhiteNoise(deck.rate);
    return 10.0 * std::log10(noise / (sent * level));
}

class Playbacks : public ::testing::TestWithParam<Case> {};

TEST_P(Playbacks, GiveEveryFigureWithinItsAccuracy) {
    Case c = GetParam();
    SimulatedDeck& d = c.deck;
    const double speed = 1.0 + d.speedPercent / 100.0;
    d.rightDelaySeconds = c.azimuthDegrees / 360.0 / (deck::AzimuthHz * speed);
    const auto recording = deck::testing::playBack(signal(), d);

    const auto found = deck::locate(recording, d.rate);
    ASSERT_TRUE(found);
    const double markerSeconds =
        d.junkSeconds + static_cast<double>(deck::layout().marker.start) / deck::SignalRate / speed;
    EXPECT_NEAR(static_cast<double>(found->markerFrame) / d.rate, markerSeconds, 0.01);
    EXPECT_NEAR(found->speedPercent, d.speedPercent, 0.2);

    const auto result = deck::analyse(recording, d.rate);
    ASSERT_TRUE(std::holds_alternative<deck::Figures>(result))
        << std::get<QString>(result).toStdString();
    const auto& f = std::get<deck::Figures>(result);
    EXPECT_NEAR(f.speedPercent, d.speedPercent, 0.05);

    const double twoSigma = std::sqrt(2.0) * d.flutterPeakPercent;
    // The weighting, as tabulated, at the rates tried.
    const double weighting = d.flutterHz == 2.0    ? std::pow(10.0, -0.9 / 20.0)
                             : d.flutterHz == 10.0 ? std::pow(10.0, -2.1 / 20.0)
                                                   : 1.0;
    EXPECT_NEAR(f.flutterUnweightedPercent, twoSigma, std::max(0.05 * twoSigma, 0.005));
    EXPECT_NEAR(f.flutterWeightedPercent, twoSigma * weighting,
                std::max(0.05 * twoSigma * weighting, 0.005));

    const double level =
        d.gainDb + 20.0 * std::log10(deck::testing::equaliserGain(d, 400.0 * speed));
    EXPECT_NEAR(f.levelDb, level, 0.1);
    ASSERT_EQ(f.response.size(), deck::bandFrequencies().size());
    for (const deck::Band& band : f.response) {
        const double expected =
            d.gainDb + 20.0 * std::log10(deck::testing::equaliserGain(d, band.hz * speed)) - level;
        EXPECT_NEAR(band.leftDb, expected, 0.2) << band.hz << " Hz";
        EXPECT_NEAR(band.rightDb, expected, 0.2) << band.hz << " Hz";
    }
    EXPECT_NEAR(f.azimuthDegrees, c.azimuthDegrees, 3.0);
    if (d.noiseRms > 0.0)
        EXPECT_NEAR(f.noiseDb, noiseDbOf(d), 1.0);
    else
        EXPECT_LT(f.noiseDb, -100.0);
    std::printf("%s: speed %.4f flutter %.4f/%.4f level %.3f azimuth %.2f noise %.2f (%.2f)\n",
                c.name, f.speedPercent, f.flutterUnweightedPercent, f.flutterWeightedPercent,
                f.levelDb, f.azimuthDegrees, f.noiseDb, d.noiseRms > 0 ? noiseDbOf(d) : 0.0);
}

SimulatedDeck deckOf(double speed, double flutterHz, double peak) {
    SimulatedDeck d;
    d.speedPercent = speed;
    d.flutterHz = flutterHz;
    d.flutterPeakPercent = peak;
    return d;
}

std::vector<Case> cases() {
    std::vector<Case> all;
    {
        SimulatedDeck d = deckOf(0.0, 0.0, 0.0);
        all.push_back({"perfect", d, 0.0});
    }
    {
        SimulatedDeck d = deckOf(3.0, 4.0, 0.05);
        d.junkSeconds = 10.0;
        d.noiseRms = 0.0005;
        all.push_back({"fast_behind_junk", d, 20.0});
    }
    {
        SimulatedDeck d = deckOf(-3.0, 2.0, 0.5);
        d.junkSeconds = 10.0;
        d.gainDb = -4.0;
        d.noiseRms = 0.001;
        all.push_back({"slow_with_wow", d, -30.0});
    }
    {
        SimulatedDeck d = deckOf(1.2, 10.0, 0.2);
        d.shelfHz = 6000.0;
        d.shelfDb = -6.0;
        d.lowCutHz = 40.0;
        d.noiseRms = 0.0003;
        all.push_back({"worn_heads", d, 90.0});
    }
    {
        SimulatedDeck d = deckOf(-0.7, 4.0, 0.5);
        d.gainDb = 3.0;
        d.shelfHz = 3000.0;
        d.shelfDb = 4.0;
        d.noiseRms = 0.002;
        d.junkSeconds = 3.0;
        all.push_back({"bright_and_loud", d, 45.0});
    }
    {
        SimulatedDeck d = deckOf(0.5, 4.0, 0.1);
        d.rate = 48000;
        d.noiseRms = 0.0005;
        d.junkSeconds = 1.0;
        all.push_back({"card_at_48k", d, 5.0});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Decks, Playbacks, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A recording that cannot be measured gets one message that says why.
TEST(Analysis, TellsWhyARecordingCannotBeMeasured) {
    struct Fault {
        const char* name;
        SimulatedDeck deck;
        bool withJunk;  // a recording of something else altogether
        const char* says;
    };
    SimulatedDeck cut;
    cut.keepFraction = 0.6;
    SimulatedDeck quiet;
    quiet.gainDb = -50.0;
    SimulatedDeck faint;  // behind something loud
    faint.gainDb = -35.0;
    faint.junkSeconds = 5.0;
    SimulatedDeck loud;
    loud.gainDb = 12.0;
    const Fault faults[] = {
        {"too short", cut, false, "La grabación es demasiado corta"},
        {"too quiet", quiet, false, "La grabación es demasiado baja"},
        {"too quiet behind loud junk", faint, false, "La grabación es demasiado baja"},
        {"clipped", loud, false, "La grabación satura"},
        {"no signal", {}, true, "La grabación no contiene la señal de prueba"},
    };
    QStringList messages;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const auto recording = fault.withJunk ? deck::testing::junk(44100, 200.0)
                                              : deck::testing::playBack(signal(), fault.deck);
        const auto result = deck::analyse(recording, 44100);
        ASSERT_TRUE(std::holds_alternative<QString>(result));
        const QString& message = std::get<QString>(result);
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(fault.says))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(QLatin1Char('.')));
        messages << message;
    }
    messages.removeDuplicates();
    EXPECT_EQ(messages.size(), 4);  // one message for each fault
}

// While the recording grows: nothing while only junk is there, then the marker's place,
// the same as in the whole recording, and where the whole signal will have come.
TEST(Analysis, LocatesTheMarkerInAGrowingRecording) {
    SimulatedDeck d;
    d.speedPercent = -2.0;
    d.junkSeconds = 10.0;
    d.noiseRms = 0.0005;
    const auto whole = deck::testing::playBack(signal(), d);
    const auto upTo = [&](double seconds) {
        return std::span<const float>(whole).first(static_cast<std::size_t>(seconds * 44100) * 2);
    };
    EXPECT_FALSE(deck::locate(upTo(10.0), 44100));
    const auto early = deck::locate(upTo(14.0), 44100);
    const auto late = deck::locate(whole, 44100);
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->markerFrame, late->markerFrame);
    EXPECT_NEAR(early->speedPercent, -2.0, 0.2);
    const double end = d.junkSeconds + deck::signalSeconds() / 0.98;
    EXPECT_NEAR(static_cast<double>(early->endFrame) / 44100, end, 0.5);
}

TEST(Analysis, ToldProgressRisesToTheEnd) {
    std::vector<double> told;
    const auto recording = deck::testing::playBack(signal(), {});
    deck::analyse(recording, 44100, [&](double done) { told.push_back(done); });
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
}

TEST(Signal, IsThreeMinutesOfStereoAtItsLevels) {
    const auto& s = signal();
    const auto& parts = deck::layout();
    EXPECT_EQ(s.size(), static_cast<std::size_t>(2 * parts.frames));
    EXPECT_NEAR(deck::signalSeconds(), 180.0, 10.0);
    const auto peak = [&](deck::Span part) {
        int highest = 0;
        for (auto i = part.start; i < part.end(); ++i) {
            EXPECT_EQ(s[2 * i], s[2 * i + 1]);
            highest = std::max(highest, std::abs(static_cast<int>(s[2 * i])));
        }
        return 20.0 * std::log10(highest / 32767.0);
    };
    EXPECT_NEAR(peak(parts.reference), deck::ReferenceDbfs, 0.01);
    EXPECT_NEAR(peak(parts.bands.front()), deck::BandDbfs, 0.01);
    EXPECT_NEAR(peak(parts.azimuth), deck::AzimuthDbfs, 0.01);
    EXPECT_EQ(peak(parts.silence), -INFINITY);
    // The parts follow one another in order.
    EXPECT_LE(parts.marker.end(), parts.speed.start);
    EXPECT_LE(parts.speed.end(), parts.reference.start);
    EXPECT_LE(parts.reference.end(), parts.bands.front().start);
    EXPECT_LE(parts.bands.back().end(), parts.azimuth.start);
    EXPECT_LE(parts.azimuth.end(), parts.silence.start);
}

deck::Figures figuresOf(double speed, double levelDb, double azimuth) {
    deck::Figures f;
    f.speedPercent = speed;
    f.flutterWeightedPercent = 0.08;
    f.flutterUnweightedPercent = 0.12;
    f.levelDb = levelDb;
    f.azimuthDegrees = azimuth;
    f.noiseDb = -52.0;
    for (const double hz : deck::bandFrequencies()) f.response.push_back({hz, 0.0, -0.5});
    return f;
}

TEST(Readings, SayWhatToDoInPlainSpanish) {
    struct Reading {
        deck::Figures figures;
        QStringList says;
    };
    deck::Figures dull = figuresOf(0.0, 0.0, 0.0);
    for (deck::Band& band : dull.response)
        if (band.hz >= 8000.0) band.leftDb = band.rightDb = -6.0;
    dull.flutterWeightedPercent = 0.4;
    dull.noiseDb = -35.0;
    const Reading table[] = {
        {figuresOf(1.2, -2.0, 90.0),
         {"La pletina va un 1,2 % rápida: la cinta durará 32 s menos en cada cara de 45 minutos",
          "sube la grabación 2 dB", "Ajusta el azimut", "bajos (0,08 %)", "52 dB (A)"}},
        {figuresOf(-2.5, 1.6, -20.0),
         {"La pletina va un 2,5 % lenta: la cinta durará 1 min 9 s más", "baja la grabación 2 dB",
          "algo desviado (20°"}},
        {figuresOf(0.2, 0.3, 3.0),
         {"La velocidad es correcta", "El nivel es correcto", "El azimut es correcto",
          "Los agudos llegan bien"}},
        {dull, {"Los agudos caen 6 dB", "son altos (0,40 %)", "El ruido es alto"}},
    };
    for (const Reading& r : table) {
        const QString all = deck::readings(r.figures).join(QLatin1Char('\n'));
        for (const QString& part : r.says) EXPECT_TRUE(all.contains(part)) << all.toStdString();
        const QString text = deck::describe(r.figures);
        EXPECT_TRUE(text.contains(all.section(QLatin1Char('\n'), 0, 0)));
        EXPECT_TRUE(text.contains(QStringLiteral("1,25 kHz")));
    }
    EXPECT_TRUE(deck::describe(figuresOf(1.2, -2.0, 90.0)).startsWith("Velocidad: +1,20 %\n"));
}

TEST(Json, IsOneObjectWithEveryFigure) {
    const deck::Figures f = figuresOf(1.25, -2.5, 45.5);
    const QJsonDocument document = QJsonDocument::fromJson(deck::toJson(f));
    ASSERT_TRUE(document.isObject());
    const QJsonObject o = document.object();
    EXPECT_EQ(o.value("speedPercent").toDouble(), 1.25);
    EXPECT_EQ(o.value("flutterWeightedPercent").toDouble(), 0.08);
    EXPECT_EQ(o.value("flutterUnweightedPercent").toDouble(), 0.12);
    EXPECT_EQ(o.value("levelDb").toDouble(), -2.5);
    EXPECT_EQ(o.value("azimuthDegrees").toDouble(), 45.5);
    EXPECT_EQ(o.value("noiseDb").toDouble(), -52.0);
    const QJsonArray response = o.value("response").toArray();
    ASSERT_EQ(response.size(), static_cast<qsizetype>(f.response.size()));
    EXPECT_EQ(response[0].toObject().value("hz").toDouble(), 31.5);
    EXPECT_EQ(response[0].toObject().value("leftDb").toDouble(), 0.0);
    EXPECT_EQ(response[0].toObject().value("rightDb").toDouble(), -0.5);
    EXPECT_EQ(o.size(), 7);
}

}  // namespace
