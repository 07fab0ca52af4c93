#include "deck/playback_support.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace deck::testing {

namespace {

constexpr double Pi = std::numbers::pi;

// A windowed-sinc interpolator: 64 taps (Kaiser, beta 9, cut at 20 kHz), the kernel
// tabled at 1/1024 of a sample and interpolated between.
class Interpolator {
  public:
    static constexpr int Half = 32;
    static constexpr int Phases = 1024;

    explicit Interpolator(double sourceRate) : table_((Phases + 1) * 2 * Half) {
        const double cut = 20000.0 / sourceRate;  // cycles per source sample
        const double beta = 9.0;
        const double norm = std::cyl_bessel_i(0.0, beta);
        for (int p = 0; p <= Phases; ++p) {
            for (int k = 0; k < 2 * Half; ++k) {
                // The tap at offset u = (k - Half + 1) - p / Phases from the point.
                const double u =
                    static_cast<double>(k - Half + 1) - static_cast<double>(p) / Phases;
                const double x = 2.0 * cut * u;
                const double sinc = u == 0.0 ? 1.0 : std::sin(Pi * x) / (Pi * x);
                const double r = u / Half;
                const double w = std::abs(r) >= 1.0
                                     ? 0.0
                                     : std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - r * r)) / norm;
                table_[static_cast<std::size_t>(p * 2 * Half + k)] = 2.0 * cut * sinc * w;
            }
        }
    }

    // x at the fractional source position t (in samples).
    double at(const std::vector<double>& x, double t) const {
        const auto base = static_cast<std::int64_t>(std::floor(t));
        const double fraction = (t - static_cast<double>(base)) * Phases;
        const auto p = static_cast<int>(fraction);
        const double blend = fraction - p;
        const double* a = &table_[static_cast<std::size_t>(p * 2 * Half)];
        const double* b = a + 2 * Half;
        double sum = 0.0;
        const std::int64_t first = base - Half + 1;
        const auto size = static_cast<std::int64_t>(x.size());
        if (first >= 0 && first + 2 * Half <= size) {
            const double* from = &x[static_cast<std::size_t>(first)];
            for (int k = 0; k < 2 * Half; ++k) sum += from[k] * (a[k] + blend * (b[k] - a[k]));
            return sum;
        }
        for (int k = 0; k < 2 * Half; ++k) {
            const std::int64_t i = first + k;
            if (i < 0 || i >= size) continue;
            sum += x[static_cast<std::size_t>(i)] * (a[k] + blend * (b[k] - a[k]));
        }
        return sum;
    }

  private:
    std::vector<double> table_;
};

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    double gain(double hz, double rate) const {
        const std::complex<double> z = std::polar(1.0, -2.0 * Pi * hz / rate);
        return std::abs((b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z));
    }
};

std::vector<Biquad> equaliser(const SimulatedDeck& deck) {
    std::vector<Biquad> stages;
    const double rate = deck.rate;
    if (deck.shelfHz > 0.0) {
        // The cookbook's high shelf, slope 1.
        const double a = std::pow(10.0, deck.shelfDb / 40.0);
        const double w = 2.0 * Pi * deck.shelfHz / rate;
        const double alpha = std::sin(w) / 2.0 * std::sqrt(2.0);
        const double c = std::cos(w);
        const double sa = 2.0 * std::sqrt(a) * alpha;
        const double a0 = (a + 1) - (a - 1) * c + sa;
        Biquad q;
        q.b0 = a * ((a + 1) + (a - 1) * c + sa) / a0;
        q.b1 = -2 * a * ((a - 1) + (a + 1) * c) / a0;
        q.b2 = a * ((a + 1) + (a - 1) * c - sa) / a0;
        q.a1 = 2 * ((a - 1) - (a + 1) * c) / a0;
        q.a2 = ((a + 1) - (a - 1) * c - sa) / a0;
        stages.push_back(q);
    }
    if (deck.lowCutHz > 0.0) {
        // First order, by the bilinear transform.
        const double k = std::tan(Pi * deck.lowCutHz / rate);
        Biquad q;
        q.b0 = 1.0 / (1.0 + k);
        q.b1 = -q.b0;
        q.a1 = (k - 1.0) / (k + 1.0);
        stages.push_back(q);
    }
    return stages;
}

}  // namespace

double equaliserGain(const SimulatedDeck& deck, double hz) {
    double gain = 1.0;
    for (const Biquad& stage : equaliser(deck)) gain *= stage.gain(hz, deck.rate);
    return gain;
}

double aWeightedWhiteNoise(int rate) {
    const int steps = 200000;
    double sum = 0.0;
    for (int i = 1; i <= steps; ++i) {
        const double f = (i - 0.5) * rate / 2.0 / steps;
        const double f2 = f * f;
        const double r =
            12194.0 * 12194.0 * f2 * f2 /
            ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
             (f2 + 12194.0 * 12194.0)) *
            std::pow(10.0, 2.0 / 20.0);
        sum += r * r;
    }
    return sum / steps;
}

std::vector<float> junk(int rate, double seconds) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pitch(300.0, 3500.0);
    std::uniform_real_distribution<double> length(0.1, 0.6);
    std::normal_distribution<double> hiss(0.0, 0.003);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(2 * frames);
    std::size_t at = 0;
    while (at < frames) {
        const double hz = pitch(random);
        const auto burst = static_cast<std::size_t>(length(random) * rate);
        for (std::size_t i = 0; i < burst && at < frames; ++i, ++at) {
            const double v = 0.2 * std::sin(2.0 * Pi * hz * static_cast<double>(i) / rate);
            out[2 * at] = static_cast<float>(v + hiss(random));
            out[2 * at + 1] = static_cast<float>(0.7 * v + hiss(random));
        }
    }
    return out;
}

std::vector<float> playBack(const std::vector<std::int16_t>& signal, const SimulatedDeck& deck) {
    const double source = 44100.0;
    const auto kept =
        static_cast<std::size_t>(static_cast<double>(signal.size() / 2) * deck.keepFraction);
    std::vector<double> mono(kept);
    for (std::size_t i = 0; i < kept; ++i) mono[i] = signal[2 * i] / 32767.0;  // both alike
    const Interpolator interpolate(source);
    const double speed = 1.0 + deck.speedPercent / 100.0;
    const double d = deck.flutterPeakPercent / 100.0;
    const double w = 2.0 * Pi * deck.flutterHz;
    // Source seconds at recording second t: the integral of speed (1 + d sin(w t)).
    const auto sourceAt = [&](double t) {
        const double wobble = w > 0.0 ? d * (1.0 - std::cos(w * t)) / w : 0.0;
        return speed * (t + wobble) * source;
    };
    const double playedSeconds = static_cast<double>(kept) / source / speed;
    const auto played = static_cast<std::size_t>(playedSeconds * deck.rate);
    std::vector<double> left(played);
    std::vector<double> right(played);
    const bool asSent = speed == 1.0 && d == 0.0 && deck.rightDelaySeconds == 0.0 &&
                        deck.rate == static_cast<int>(source);
    for (std::size_t n = 0; asSent && n < played; ++n) left[n] = right[n] = mono[n];
    for (std::size_t n = 0; !asSent && n < played; ++n) {
        const double t = static_cast<double>(n) / deck.rate;
        left[n] = interpolate.at(mono, sourceAt(t));
        right[n] = interpolate.at(mono, sourceAt(t - deck.rightDelaySeconds));
    }
    const double gain = std::pow(10.0, deck.gainDb / 20.0);
    for (auto* channel : {&left, &right}) {
        auto stages = equaliser(deck);
        for (double& v : *channel) {
            for (Biquad& stage : stages) v = stage.run(v);
            v *= gain;
        }
    }
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, deck.noiseRms);
    auto out = deck.junkSeconds > 0.0 ? junk(deck.rate, deck.junkSeconds) : std::vector<float>{};
    const std::size_t lead = out.size();
    const auto tail = static_cast<std::size_t>(deck.tailSeconds * deck.rate);
    out.resize(lead + 2 * (played + tail), 0.0F);
    const double clip = deck.clipAt;
    for (std::size_t n = 0; n < played + tail; ++n) {
        for (int c = 0; c < 2; ++c) {
            double v = n < played ? (c == 0 ? left[n] : right[n]) : 0.0;
            if (deck.noiseRms > 0.0) v += noise(random);
            out[lead + 2 * n + static_cast<std::size_t>(c)] =
                static_cast<float>(std::clamp(v, -clip, clip));
        }
    }
    return out;
}

}  // namespace deck::testing
