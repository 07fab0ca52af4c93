#include "deck/deck_analysis.h"

#include <fftw3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <numeric>

#include "deck/deck_signal.h"

// How the figures are measured:
// - The marker is found block by block (short spectra): four steady tones in a row whose
//   frequencies stand to each other as sent, whatever the speed, give the marker's place
//   and a coarse speed. Every later part is found from there.
// - Speed, wow and flutter: the 3150 Hz tone's band is cut out of its spectrum and moved
//   to zero (the analytic signal, decimated), whose phase gives the instantaneous
//   frequency. Its mean gives the speed; its deviation from the mean, filtered to
//   0.5..200 Hz (unweighted) or by the standard's weighting (0 dB at 4 Hz), gives wow and
//   flutter as twice its standard deviation (two sigma): a sine of peak deviation d reads
//   sqrt(2) d.
// - Levels: the power of each tone within a third of an octave around it, from a
//   Hann-windowed spectrum of the steady middle of its part.
// - Azimuth: the phase of left against right at the 10 kHz tone's peak, averaged over
//   short spectra.
// - Noise: the A-weighted power of the silent part's spectrum against the 400 Hz tone's
//   power as played back.

namespace deck {

namespace {

using Complex = std::complex<double>;

// Making and freeing FFTW's plans is not thread-safe; running them is.
std::mutex& planLock() {
    static std::mutex lock;
    return lock;
}

// The real spectrum of x (bins 0..n/2). x is not kept.
std::vector<Complex> realSpectrum(std::vector<double> x) {
    const int n = static_cast<int>(x.size());
    std::vector<Complex> out(x.size() / 2 + 1);
    fftw_plan plan = nullptr;
    {
        const std::lock_guard<std::mutex> hold(planLock());
        plan = fftw_plan_dft_r2c_1d(n, x.data(), reinterpret_cast<fftw_complex*>(out.data()),
                                    FFTW_ESTIMATE);
    }
    fftw_execute(plan);
    const std::lock_guard<std::mutex> hold(planLock());
    fftw_destroy_plan(plan);
    return out;
}

// The inverse complex transform (unnormalised), in place.
void inverseComplex(std::vector<Complex>& x) {
    const int n = static_cast<int>(x.size());
    fftw_plan plan = nullptr;
    {
        const std::lock_guard<std::mutex> hold(planLock());
        auto* data = reinterpret_cast<fftw_complex*>(x.data());
        plan = fftw_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    fftw_execute(plan);
    const std::lock_guard<std::mutex> hold(planLock());
    fftw_destroy_plan(plan);
}

// The real signal of a half spectrum (unnormalised).
std::vector<double> inverseReal(std::vector<Complex> spectrum, std::size_t n) {
    std::vector<double> out(n);
    fftw_plan plan = nullptr;
    {
        const std::lock_guard<std::mutex> hold(planLock());
        plan = fftw_plan_dft_c2r_1d(static_cast<int>(n),
                                    reinterpret_cast<fftw_complex*>(spectrum.data()), out.data(),
                                    FFTW_ESTIMATE);
    }
    fftw_execute(plan);
    const std::lock_guard<std::mutex> hold(planLock());
    fftw_destroy_plan(plan);
    return out;
}

// A real transform of one length, planned once, for many blocks in a row.
class BlockFft {
  public:
    explicit BlockFft(std::size_t n) : in_(n), out_(n / 2 + 1) {
        const std::lock_guard<std::mutex> hold(planLock());
        plan_ = fftw_plan_dft_r2c_1d(static_cast<int>(n), in_.data(),
                                     reinterpret_cast<fftw_complex*>(out_.data()), FFTW_ESTIMATE);
    }
    ~BlockFft() {
        const std::lock_guard<std::mutex> hold(planLock());
        fftw_destroy_plan(plan_);
    }
    BlockFft(const BlockFft&) = delete;
    BlockFft& operator=(const BlockFft&) = delete;

    std::vector<double>& input() { return in_; }
    const std::vector<Complex>& run() {
        fftw_execute(plan_);
        return out_;
    }

  private:
    std::vector<double> in_;
    std::vector<Complex> out_;
    fftw_plan plan_ = nullptr;
};

// The largest length at most n whose only prime factors are 2, 3 and 5: FFTW is quick
// at those.
std::size_t smoothLength(std::size_t n) {
    for (std::size_t m = n; m > 1; --m) {
        std::size_t r = m;
        for (const std::size_t p : {2U, 3U, 5U})
            while (r % p == 0) r /= p;
        if (r == 1) return m;
    }
    return 1;
}

double hann(std::size_t i, std::size_t n) {
    return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                                static_cast<double>(n));
}

double decibels(double powerRatio) {
    return 10.0 * std::log10(std::max(powerRatio, 1e-15));
}

// The recording, with its rate and the place of the signal once found.
struct Recording {
    std::span<const float> samples;
    int rate = SignalRate;
    std::int64_t frames() const { return static_cast<std::int64_t>(samples.size() / 2); }

    // One channel (0 left, 1 right, 2 their mean) of frames [start, start + count),
    // clipped to the recording.
    std::vector<double> channel(int which, std::int64_t start, std::int64_t count) const {
        start = std::clamp<std::int64_t>(start, 0, frames());
        count = std::clamp<std::int64_t>(count, 0, frames() - start);
        std::vector<double> out(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(2 * (start + i));
            out[static_cast<std::size_t>(i)] =
                which == 2 ? 0.5 * (static_cast<double>(samples[at]) + samples[at + 1])
                           : static_cast<double>(samples[at + static_cast<std::size_t>(which)]);
        }
        return out;
    }
};

// A Hann-windowed spectrum of x, as power per bin scaled so that a band's sum is the
// mean square of what lies in it.
struct PowerSpectrum {
    std::vector<double> power;
    double binHz = 0.0;
    double band(double lowHz, double highHz) const {
        const auto first = static_cast<std::size_t>(std::max(1.0, std::ceil(lowHz / binHz)));
        const auto last = std::min(power.size() - 1, static_cast<std::size_t>(highHz / binHz));
        double sum = 0.0;
        for (std::size_t k = first; k <= last; ++k) sum += power[k];
        return sum;
    }
};

PowerSpectrum powerSpectrum(std::vector<double> x, int rate) {
    x.resize(smoothLength(x.size()));
    const std::size_t n = x.size();
    double windowEnergy = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = hann(i, n);
        x[i] *= w;
        windowEnergy += w * w;
    }
    const auto spectrum = realSpectrum(std::move(x));
    PowerSpectrum out;
    out.binHz = static_cast<double>(rate) / static_cast<double>(n);
    out.power.resize(spectrum.size());
    const double scale = 2.0 / (static_cast<double>(n) * windowEnergy);
    for (std::size_t k = 0; k < spectrum.size(); ++k) out.power[k] = std::norm(spectrum[k]) * scale;
    return out;
}

// The mean square of a tone of hz within a third of an octave around it.
double tonePower(const PowerSpectrum& spectrum, double hz) {
    const double sixth = std::pow(2.0, 1.0 / 6.0);
    return spectrum.band(hz / sixth, hz * sixth);
}

// ----- The marker -----

struct Block {
    double hz = 0.0;  // the peak's frequency; 0 when the block holds no steady tone
    std::int64_t frame = 0;
};

struct Run {
    double hz = 0.0;
    std::int64_t first = 0;  // the first block's frame
    std::int64_t last = 0;   // the last block's frame
    int blocks = 0;
};

constexpr double LowestLevel = 1e-6;  // mean square, about -60 dBFS: quieter is no tone

std::vector<Block> toneBlocks(const Recording& recording, std::int64_t blockFrames,
                              std::int64_t hop) {
    std::vector<Block> blocks;
    const auto n = static_cast<std::size_t>(blockFrames);
    std::vector<double> window(n);
    for (std::size_t i = 0; i < n; ++i) window[i] = hann(i, n);
    const double binHz = static_cast<double>(recording.rate) / static_cast<double>(n);
    BlockFft fft(n);
    std::vector<double> power(n / 2 + 1);
    for (std::int64_t at = 0; at + blockFrames <= recording.frames(); at += hop) {
        std::vector<double>& x = fft.input();
        double energy = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto s = static_cast<std::size_t>(2 * at) + 2 * i;
            x[i] = 0.5 * (static_cast<double>(recording.samples[s]) + recording.samples[s + 1]);
            energy += x[i] * x[i];
            x[i] *= window[i];
        }
        Block block{0.0, at};
        if (energy / static_cast<double>(n) > LowestLevel) {
            const auto& spectrum = fft.run();
            double total = 0.0;
            for (std::size_t k = 1; k < spectrum.size(); ++k) {
                power[k] = std::norm(spectrum[k]);
                total += power[k];
            }
            const auto low = static_cast<std::size_t>(400.0 / binHz);
            const auto high = static_cast<std::size_t>(2500.0 / binHz);
            const auto peak = static_cast<std::size_t>(
                std::max_element(power.begin() + static_cast<std::ptrdiff_t>(low),
                                 power.begin() + static_cast<std::ptrdiff_t>(high)) -
                power.begin());
            double near = 0.0;
            for (std::size_t k = peak - 2; k <= peak + 2; ++k) near += power[k];
            if (near > 0.8 * total) {
                const double a = std::log(power[peak - 1] + 1e-300);
                const double b = std::log(power[peak] + 1e-300);
                const double c = std::log(power[peak + 1] + 1e-300);
                const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
                block.hz = (static_cast<double>(peak) + shift) * binHz;
            }
        }
        blocks.push_back(block);
    }
    return blocks;
}

// Blocks one after the other (hop frames apart) with the same tone make a run.
std::vector<Run> toneRuns(const std::vector<Block>& blocks, std::int64_t hop) {
    std::vector<Run> runs;
    for (const Block& block : blocks) {
        if (block.hz <= 0.0) continue;
        if (!runs.empty() && std::abs(block.hz / runs.back().hz - 1.0) < 0.01 &&
            block.frame - runs.back().last <= hop) {
            Run& run = runs.back();
            run.hz = (run.hz * run.blocks + block.hz) / (run.blocks + 1);
            run.last = block.frame;
            ++run.blocks;
        } else {
            runs.push_back({block.hz, block.frame, block.frame, 1});
        }
    }
    return runs;
}

// The onset of a tone of hz near frame: where its level, over one period, first reaches
// half the tone's own.
std::int64_t onset(const Recording& recording, std::int64_t near, std::int64_t toneFrames,
                   double hz) {
    const std::int64_t from = std::max<std::int64_t>(0, near - recording.rate / 5);
    const auto x = recording.channel(2, from, recording.rate / 5 + toneFrames / 2);
    const auto period =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(recording.rate / hz)));
    if (x.size() < 4 * period) return near;
    std::vector<double> level(x.size() - period);
    double sum = 0.0;
    for (std::size_t i = 0; i < period; ++i) sum += x[i] * x[i];
    for (std::size_t i = 0; i < level.size(); ++i) {
        level[i] = sum;
        sum += x[i + period] * x[i + period] - x[i] * x[i];
    }
    const double tone = level[level.size() - 1];
    for (std::size_t i = 0; i < level.size(); ++i)
        if (level[i] >= 0.25 * tone)  // half the amplitude: a quarter of the power
            return from + static_cast<std::int64_t>(i + period);
    return near;
}

}  // namespace

std::optional<Found> locate(std::span<const float> interleavedStereo, int rate) {
    if (rate < 8000) return std::nullopt;
    const Recording recording{interleavedStereo, rate};
    const std::int64_t blockFrames = rate >= 64000 ? 4096 : 2048;
    const std::int64_t hop = blockFrames / 2;
    const auto runs = toneRuns(toneBlocks(recording, blockFrames, hop), hop);
    const auto& tones = markerFrequencies();
    const double toneSeconds = static_cast<double>(layout().marker.frames) /
                               static_cast<double>(tones.size()) / SignalRate;
    for (std::size_t i = 0; i + tones.size() <= runs.size(); ++i) {
        const double speed = runs[i].hz / tones[0];
        if (speed < 0.95 || speed > 1.05) continue;
        bool matches = true;
        double sum = 0.0;
        for (std::size_t k = 0; k < tones.size() && matches; ++k) {
            const Run& run = runs[i + k];
            const double seconds = static_cast<double>(run.last - run.first + blockFrames) / rate;
            matches = std::abs(run.hz / (tones[k] * speed) - 1.0) < 0.005 &&
                      std::abs(seconds * speed - toneSeconds) < 0.15 &&
                      (k == 0 || run.first - runs[i + k - 1].last <= 2 * hop);
            sum += run.hz / tones[k];
        }
        if (!matches) continue;
        const double factor = sum / static_cast<double>(tones.size());
        const double scale = static_cast<double>(rate) / SignalRate / factor;
        const auto toneFrames = static_cast<std::int64_t>(toneSeconds * rate / factor);
        const std::int64_t rise = onset(recording, runs[i].first, toneFrames, runs[i].hz);
        // The tone fades in over 10 ms: half its amplitude comes 5 ms in.
        Found found;
        found.markerFrame = std::max<std::int64_t>(0, rise - std::llround(0.005 * rate / factor));
        found.speedPercent = (factor - 1.0) * 100.0;
        found.endFrame =
            found.markerFrame +
            std::llround(static_cast<double>(layout().frames - layout().marker.start) * scale);
        return found;
    }
    return std::nullopt;
}

namespace {

// ----- Wow, flutter and speed -----

// The wow and flutter weighting, as the standard tabulates it: dB at each frequency,
// between the points linear in dB against the logarithm of the frequency.
double flutterWeighting(double hz) {
    static const std::vector<std::pair<double, double>> table{
        {0.1, -48.0}, {0.2, -30.6},  {0.315, -19.7}, {0.4, -15.0},   {0.63, -8.4},  {0.8, -6.0},
        {1.0, -4.2},  {1.6, -1.8},   {2.0, -0.9},    {4.0, 0.0},     {6.3, -0.9},   {10.0, -2.1},
        {20.0, -5.9}, {40.0, -10.4}, {63.0, -14.2},  {100.0, -17.3}, {200.0, -23.0}};
    if (hz <= table.front().first) return 0.0;
    double db = 0.0;
    if (hz >= table.back().first) {
        db = table.back().second - 20.0 * std::log10(hz / table.back().first);
    } else {
        std::size_t k = 1;
        while (table[k].first < hz) ++k;
        const auto& [f0, d0] = table[k - 1];
        const auto& [f1, d1] = table[k];
        db = d0 + (d1 - d0) * std::log(hz / f0) / std::log(f1 / f0);
    }
    return std::pow(10.0, db / 20.0);
}

// The unweighted band, 0.5 to 200 Hz: Butterworth edges of the second order below and
// the fourth above.
double flutterBand(double hz) {
    if (hz <= 0.0) return 0.0;
    const double low = std::pow(0.5 / hz, 4.0);
    const double high = std::pow(hz / 200.0, 8.0);
    return 1.0 / std::sqrt((1.0 + low) * (1.0 + high));
}

// Twice the standard deviation of x filtered by gain(hz) (zero phase), over all but
// guard samples at each end. x is mirrored first, so that its ends do not meet.
double twoSigma(const std::vector<double>& x, double rate, std::size_t guard,
                const std::function<double(double)>& gain) {
    std::vector<double> mirrored(x);
    mirrored.insert(mirrored.end(), x.rbegin(), x.rend());
    const std::size_t n = mirrored.size();
    auto spectrum = realSpectrum(std::move(mirrored));
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] *= gain(static_cast<double>(k) * rate / static_cast<double>(n));
    const auto filtered = inverseReal(std::move(spectrum), n);
    double sum = 0.0;
    double squares = 0.0;
    std::size_t count = 0;
    for (std::size_t i = guard; i + guard < x.size(); ++i) {
        const double v = filtered[i] / static_cast<double>(n);
        sum += v;
        squares += v * v;
        ++count;
    }
    if (count == 0) return 0.0;
    const double mean = sum / static_cast<double>(count);
    return 2.0 * std::sqrt(std::max(0.0, squares / static_cast<double>(count) - mean * mean));
}

struct Flutter {
    double speed = 0.0;  // the tone's mean frequency against SpeedHz, less one
    double weighted = 0.0;
    double unweighted = 0.0;
};

// x: the speed tone's part, hz: where the tone is expected.
Flutter measureFlutter(std::vector<double> x, int rate, double hz) {
    // Taper the ends (a quarter of a second each) so that the spectrum has no edge.
    const auto taper = static_cast<std::size_t>(rate / 4);
    x.resize(smoothLength(x.size()));
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < taper && 2 * i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(taper));
        x[i] *= w;
        x[n - 1 - i] *= w;
    }
    const auto spectrum = realSpectrum(std::move(x));
    const double binHz = static_cast<double>(rate) / static_cast<double>(n);
    // The band ±400 Hz around the tone, moved to zero, at about 2 kHz.
    const auto centre = static_cast<std::int64_t>(std::lround(hz / binHz));
    const auto half = static_cast<std::int64_t>(std::ceil(400.0 / binHz));
    const std::size_t m = [&] {
        std::size_t wanted = static_cast<std::size_t>(std::ceil(2000.0 / binHz));
        for (std::size_t size = wanted;; ++size)
            if (smoothLength(size) == size && size > static_cast<std::size_t>(2 * half + 2))
                return size;
    }();
    std::vector<Complex> base(m, Complex{});
    for (std::int64_t j = -half; j <= half; ++j) {
        const std::int64_t k = centre + j;
        if (k <= 0 || k >= static_cast<std::int64_t>(spectrum.size())) continue;
        const auto at = static_cast<std::size_t>((j + static_cast<std::int64_t>(m)) %
                                                 static_cast<std::int64_t>(m));
        base[at] = spectrum[static_cast<std::size_t>(k)];
    }
    inverseComplex(base);
    const double baseRate = binHz * static_cast<double>(m);
    const double centreHz = static_cast<double>(centre) * binHz;
    // The tapered ends and as much again are left out.
    const auto guard = static_cast<std::size_t>(std::ceil(0.5 * baseRate));
    if (m < 2 * guard + 16) return {};
    std::vector<double> frequency;
    frequency.reserve(m - 2 * guard);
    double phase = 0.0;
    for (std::size_t i = guard; i + 1 < m - guard; ++i) {
        const double step = std::arg(base[i + 1] * std::conj(base[i]));
        phase += step;
        frequency.push_back(centreHz + step * baseRate / (2.0 * std::numbers::pi));
    }
    const double seconds = static_cast<double>(frequency.size()) / baseRate;
    const double mean = centreHz + phase / (2.0 * std::numbers::pi * seconds);
    std::vector<double> deviation(frequency.size());
    for (std::size_t i = 0; i < frequency.size(); ++i) deviation[i] = frequency[i] / mean - 1.0;
    const auto settle = static_cast<std::size_t>(baseRate);  // a second at each end
    Flutter out;
    out.speed = mean / SpeedHz - 1.0;
    out.unweighted = 100.0 * twoSigma(deviation, baseRate, settle, flutterBand);
    out.weighted = 100.0 * twoSigma(deviation, baseRate, settle, [](double f) {
                       return flutterWeighting(f) *
                              (f > 0.0 ? 1.0 / std::sqrt(1.0 + std::pow(f / 200.0, 8.0)) : 0.0);
                   });
    return out;
}

// ----- Azimuth and noise -----

double azimuthDegrees(const Recording& recording, std::int64_t start, std::int64_t frames,
                      double hz) {
    const std::int64_t blockFrames = 4096;
    const auto n = static_cast<std::size_t>(blockFrames);
    const double binHz = static_cast<double>(recording.rate) / static_cast<double>(n);
    Complex cross{};
    BlockFft fft(n);
    for (std::int64_t at = start; at + blockFrames <= start + frames; at += blockFrames) {
        const auto windowed = [&](int which) {
            const auto x = recording.channel(which, at, blockFrames);
            for (std::size_t i = 0; i < n; ++i) fft.input()[i] = x[i] * hann(i, n);
            return fft.run();
        };
        const std::vector<Complex> l = windowed(0);
        const std::vector<Complex> r = windowed(1);
        const auto low = static_cast<std::size_t>(hz * 0.97 / binHz);
        const auto high = std::min(l.size() - 2, static_cast<std::size_t>(hz * 1.03 / binHz));
        std::size_t peak = low;
        for (std::size_t k = low; k <= high; ++k)
            if (std::norm(l[k]) + std::norm(r[k]) > std::norm(l[peak]) + std::norm(r[peak]))
                peak = k;
        for (std::size_t k = peak - 1; k <= peak + 1; ++k) cross += l[k] * std::conj(r[k]);
    }
    return std::arg(cross) * 180.0 / std::numbers::pi;
}

// The A weighting as a gain (1 at 1 kHz).
double aWeighting(double hz) {
    const double f2 = hz * hz;
    const double r = (12194.0 * 12194.0 * f2 * f2) /
                     ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                      (f2 + 12194.0 * 12194.0));
    return r * std::pow(10.0, 2.0 / 20.0);
}

double weightedNoisePower(std::vector<double> x, int rate) {
    const auto spectrum = powerSpectrum(std::move(x), rate);
    double sum = 0.0;
    for (std::size_t k = 1; k < spectrum.power.size(); ++k) {
        const double a = aWeighting(static_cast<double>(k) * spectrum.binHz);
        sum += spectrum.power[k] * a * a;
    }
    return sum;
}

QString tooQuiet() {
    return QStringLiteral(
        "La grabación es demasiado baja: comprueba que la salida de la pletina llega a la "
        "entrada de línea y sube su volumen.");
}

QString tooShort() {
    return QStringLiteral(
               "La grabación es demasiado corta: tiene que recoger toda la señal de prueba, unos "
               "%1 "
               "minutos, desde antes de que empiece.")
        .arg(static_cast<int>(std::lround(signalSeconds() / 60.0)));
}

}  // namespace

std::variant<Figures, QString> analyse(std::span<const float> interleavedStereo, int rate,
                                       const std::function<void(double)>& progress) {
    const auto tell = [&](double done) {
        if (progress) progress(done);
    };
    const Layout& parts = layout();
    const Recording recording{interleavedStereo, rate};
    const double fastest = 1.05;
    if (rate < 8000 ||
        static_cast<double>(recording.frames()) <
            static_cast<double>(parts.frames - parts.marker.start) * rate / SignalRate / fastest)
        return tooShort();
    float peak = 0.0F;
    for (const float sample : interleavedStereo) peak = std::max(peak, std::abs(sample));
    if (peak < 0.01F)  // -40 dBFS: the tones come back at -10 and -20 dBFS, give or take
        return tooQuiet();
    tell(0.05);
    const auto found = locate(interleavedStereo, rate);
    if (!found)
        return QStringLiteral(
            "La grabación no contiene la señal de prueba: graba la señal en la cinta desde su "
            "principio y reprodúcela entera.");
    // The last second of the silence is never measured: a recording may stop in it.
    if (found->endFrame - rate > recording.frames()) return tooShort();
    {
        std::int64_t clipped = 0;
        for (auto i = static_cast<std::size_t>(2 * found->markerFrame);
             i < static_cast<std::size_t>(2 * found->endFrame) && i < interleavedStereo.size(); ++i)
            if (std::abs(interleavedStereo[i]) >= 0.99F) ++clipped;
        if (clipped > 8)
            return QStringLiteral(
                "La grabación satura: baja el volumen de salida de la pletina o el de la entrada "
                "y vuelve a reproducir la cinta.");
    }
    tell(0.15);

    // A part of the signal as sent, in frames of the recording, with margin seconds (of
    // the signal as sent) left out at each end.
    double scale = static_cast<double>(rate) / SignalRate / (1.0 + found->speedPercent / 100.0);
    const auto where = [&](Span part, double margin) {
        const double start =
            static_cast<double>(found->markerFrame) +
            (static_cast<double>(part.start - parts.marker.start) + margin * SignalRate) * scale;
        const double frames =
            (static_cast<double>(part.frames) - 2.0 * margin * SignalRate) * scale;
        return Span{std::llround(start), std::llround(frames)};
    };

    Figures figures;
    {
        const Span part = where(parts.speed, 0.5);
        double louder = 0.0;
        int which = 0;
        for (int c = 0; c < 2; ++c) {
            const auto x = recording.channel(c, part.start, part.frames);
            const double energy = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
            if (energy > louder) {
                louder = energy;
                which = c;
            }
        }
        const Flutter flutter = measureFlutter(recording.channel(which, part.start, part.frames),
                                               rate, SpeedHz * (1.0 + found->speedPercent / 100.0));
        figures.speedPercent = flutter.speed * 100.0;
        figures.flutterWeightedPercent = flutter.weighted;
        figures.flutterUnweightedPercent = flutter.unweighted;
        scale = static_cast<double>(rate) / SignalRate / (1.0 + flutter.speed);
    }
    tell(0.45);
    const double factor = 1.0 + figures.speedPercent / 100.0;

    double referencePower = 0.0;
    {
        const Span part = where(parts.reference, 1.0);
        const double sent = std::pow(10.0, ReferenceDbfs / 10.0) / 2.0;
        for (int c = 0; c < 2; ++c)
            referencePower +=
                0.5 * tonePower(powerSpectrum(recording.channel(c, part.start, part.frames), rate),
                                400.0 * factor);
        figures.levelDb = decibels(referencePower / sent);
    }
    // Found, but so low that the quieter tones and the noise would drown in the card's own.
    if (figures.levelDb < -30.0) return tooQuiet();
    tell(0.5);

    const double bandSent = std::pow(10.0, BandDbfs / 10.0) / 2.0;
    for (std::size_t b = 0; b < parts.bands.size(); ++b) {
        const Span part = where(parts.bands[b], 1.0);
        Band band;
        band.hz = bandFrequencies()[b];
        const double hz = band.hz * factor;
        band.leftDb =
            decibels(
                tonePower(powerSpectrum(recording.channel(0, part.start, part.frames), rate), hz) /
                bandSent) -
            figures.levelDb;
        band.rightDb =
            decibels(
                tonePower(powerSpectrum(recording.channel(1, part.start, part.frames), rate), hz) /
                bandSent) -
            figures.levelDb;
        figures.response.push_back(band);
        tell(0.5 + 0.35 * static_cast<double>(b + 1) / static_cast<double>(parts.bands.size()));
    }

    {
        const Span part = where(parts.azimuth, 1.0);
        figures.azimuthDegrees =
            azimuthDegrees(recording, part.start, part.frames, AzimuthHz * factor);
    }
    tell(0.9);
    {
        const Span part = where(parts.silence, 1.0);
        double noise = 0.0;
        for (int c = 0; c < 2; ++c)
            noise += 0.5 * weightedNoisePower(recording.channel(c, part.start, part.frames), rate);
        figures.noiseDb = std::max(-120.0, decibels(noise / std::max(referencePower, 1e-15)));
    }
    tell(1.0);
    return figures;
}

namespace {

// A figure with a decimal comma; one that rounds to zero is zero (never "-0,0").
QString number(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', decimals)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// The same with its sign: "+1,2", "-0,4", "0,0".
QString signedNumber(double value, int decimals) {
    const QString text = number(value, decimals);
    return text.startsWith(QLatin1Char('-')) || text == number(0.0, decimals)
               ? text
               : QLatin1Char('+') + text;
}

// "31,5 Hz", "400 Hz", "1,25 kHz", "10 kHz".
QString hertz(double hz) {
    const bool kilo = hz >= 1000.0;
    QString text = number(kilo ? hz / 1000.0 : hz, 2);
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char(','))) text.chop(1);
    return text + (kilo ? QStringLiteral(" kHz") : QStringLiteral(" Hz"));
}

// Minutes and seconds of a time span: "32 s", "1 min 5 s".
QString duration(double seconds) {
    const auto whole = static_cast<int>(std::lround(std::abs(seconds)));
    if (whole < 60) return QStringLiteral("%1 s").arg(whole);
    return whole % 60 == 0 ? QStringLiteral("%1 min").arg(whole / 60)
                           : QStringLiteral("%1 min %2 s").arg(whole / 60).arg(whole % 60);
}

// The mean of both channels' levels in the bands from low to high Hz.
double bandMean(const Figures& figures, double low, double high) {
    double sum = 0.0;
    int count = 0;
    for (const Band& band : figures.response)
        if (band.hz >= low && band.hz <= high) {
            sum += band.leftDb + band.rightDb;
            count += 2;
        }
    return count ? sum / count : 0.0;
}

}  // namespace

QStringList readings(const Figures& figures) {
    QStringList out;
    const double speed = figures.speedPercent;
    if (number(speed, 1) == number(0.0, 1)) {
        out << QStringLiteral("La velocidad es correcta.");
    } else if (std::abs(speed) < 0.5) {
        out << QStringLiteral("La velocidad es correcta: la pletina va un %1 % %2.")
                   .arg(number(std::abs(speed), 1),
                        speed >= 0.0 ? QStringLiteral("rápida") : QStringLiteral("lenta"));
    } else {
        // A deck that runs fast takes more tape each second: a side lasts less.
        const double side = 45.0 * 60.0;
        const double change = side / (1.0 + speed / 100.0) - side;
        out << (speed > 0.0
                    ? QStringLiteral("La pletina va un %1 % rápida: la cinta durará %2 menos en "
                                     "cada cara de 45 minutos y la música sonará más aguda; "
                                     "ajusta la velocidad del motor o cambia la correa.")
                    : QStringLiteral("La pletina va un %1 % lenta: la cinta durará %2 más en "
                                     "cada cara de 45 minutos y la música sonará más grave; "
                                     "ajusta la velocidad del motor o cambia la correa."))
                   .arg(number(std::abs(speed), 1), duration(change));
    }
    const double flutter = figures.flutterWeightedPercent;
    if (flutter <= 0.15)
        out << QStringLiteral(
                   "El lloro y la fluctuación son bajos (%1 %): la pletina arrastra "
                   "la cinta con regularidad.")
                   .arg(number(flutter, 2));
    else if (flutter <= 0.3)
        out << QStringLiteral(
                   "El lloro y la fluctuación son moderados (%1 %): se oyen poco, en "
                   "notas largas de piano.")
                   .arg(number(flutter, 2));
    else
        out << QStringLiteral(
                   "El lloro y la fluctuación son altos (%1 %): limpia el cabrestante "
                   "y el rodillo de presión, o cambia la correa.")
                   .arg(number(flutter, 2));
    const double level = figures.levelDb;
    if (std::abs(level) < 1.0)
        out << QStringLiteral("El nivel es correcto: la cinta devuelve lo que recibió (%1 dB).")
                   .arg(signedNumber(level, 1));
    else if (level < 0.0)
        out << QStringLiteral(
                   "La cinta devuelve %1 dB menos de lo enviado: sube la grabación "
                   "%1 dB.")
                   .arg(number(-level, 0));
    else
        out << QStringLiteral(
                   "La cinta devuelve %1 dB más de lo enviado: baja la grabación "
                   "%1 dB.")
                   .arg(number(level, 0));
    if (!figures.response.empty()) {
        const double treble = bandMean(figures, 8000.0, 12500.0);
        const double bass = bandMean(figures, 31.5, 63.0);
        if (treble < -3.0)
            out << QStringLiteral(
                       "Los agudos caen %1 dB: limpia y desmagnetiza los cabezales y "
                       "comprueba el tipo de cinta elegido en la pletina.")
                       .arg(number(-treble, 0));
        else if (treble > 3.0)
            out << QStringLiteral(
                       "Los agudos suben %1 dB: comprueba el tipo de cinta elegido en "
                       "la pletina y la reducción de ruido.")
                       .arg(number(treble, 0));
        else
            out << QStringLiteral("Los agudos llegan bien hasta 12,5 kHz.");
        if (bass < -3.0)
            out << QStringLiteral("Los graves caen %1 dB por debajo de 63 Hz.")
                       .arg(number(-bass, 0));
    }
    const double azimuth = std::abs(figures.azimuthDegrees);
    if (azimuth <= 15.0)
        out << QStringLiteral("El azimut es correcto: los canales llegan en fase.");
    else if (azimuth <= 45.0)
        out << QStringLiteral(
                   "El azimut está algo desviado (%1° a 10 kHz): ajusta el azimut si "
                   "los agudos suenan apagados.")
                   .arg(number(azimuth, 0));
    else
        out << QStringLiteral(
                   "Ajusta el azimut: los canales llegan desfasados %1° a 10 kHz y los "
                   "agudos se pierden al sumarlos.")
                   .arg(number(azimuth, 0));
    const double noise = figures.noiseDb;
    if (noise <= -50.0)
        out << QStringLiteral("El ruido queda %1 dB (A) por debajo del nivel de 400 Hz: es bajo.")
                   .arg(number(-noise, 0));
    else if (noise <= -40.0)
        out << QStringLiteral(
                   "El ruido queda %1 dB (A) por debajo del nivel de 400 Hz: es "
                   "moderado; la reducción de ruido lo baja.")
                   .arg(number(-noise, 0));
    else
        out << QStringLiteral(
                   "El ruido es alto: solo %1 dB (A) por debajo del nivel de 400 Hz; "
                   "limpia los cabezales, usa la reducción de ruido o una cinta mejor.")
                   .arg(number(-noise, 0));
    return out;
}

QString describe(const Figures& figures) {
    QString text;
    text += QStringLiteral("Velocidad: %1 %\n").arg(signedNumber(figures.speedPercent, 2));
    text += QStringLiteral("Lloro y fluctuación (2 sigma): %1 % ponderado, %2 % sin ponderar\n")
                .arg(number(figures.flutterWeightedPercent, 3),
                     number(figures.flutterUnweightedPercent, 3));
    text += QStringLiteral("Nivel a 400 Hz: %1 dB\n").arg(signedNumber(figures.levelDb, 1));
    text += QStringLiteral("Azimut: %1° (fase del canal izquierdo sobre el derecho a 10 kHz)\n")
                .arg(signedNumber(figures.azimuthDegrees, 0));
    text += QStringLiteral("Ruido (A): %1 dB bajo el nivel de 400 Hz\n")
                .arg(number(figures.noiseDb, 1));
    text += QStringLiteral("Respuesta en frecuencia (dB; izquierdo, derecho):\n");
    for (const Band& band : figures.response)
        text += QStringLiteral("  %1  %2  %3\n")
                    .arg(hertz(band.hz), 9)
                    .arg(signedNumber(band.leftDb, 1), 6)
                    .arg(signedNumber(band.rightDb, 1), 6);
    text += QStringLiteral("Lectura:\n");
    for (const QString& line : readings(figures)) text += QStringLiteral("- %1\n").arg(line);
    return text;
}

QByteArray toJson(const Figures& figures) {
    QJsonArray response;
    for (const Band& band : figures.response)
        response.append(QJsonObject{{QStringLiteral("hz"), band.hz},
                                    {QStringLiteral("leftDb"), band.leftDb},
                                    {QStringLiteral("rightDb"), band.rightDb}});
    const QJsonObject object{
        {QStringLiteral("speedPercent"), figures.speedPercent},
        {QStringLiteral("flutterWeightedPercent"), figures.flutterWeightedPercent},
        {QStringLiteral("flutterUnweightedPercent"), figures.flutterUnweightedPercent},
        {QStringLiteral("levelDb"), figures.levelDb},
        {QStringLiteral("azimuthDegrees"), figures.azimuthDegrees},
        {QStringLiteral("noiseDb"), figures.noiseDb},
        {QStringLiteral("response"), response}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace deck
