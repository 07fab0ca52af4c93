// The deck's analysis held to synthetic playbacks: the test signal as decks with known
// faults (speed, wow and flutter, an equaliser, azimuth, level, noise, something else
// before it) would play it back, each figure against what the fault must read.

#include "deck/deck_analysis.h"

#include <gtest/gtest.h>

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
