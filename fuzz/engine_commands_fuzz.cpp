// The engine's player under any sequence of commands (start, follow, cue, stop, pause,
// resume, prepare, clearFollowing, the clock moving on), over a fake output (the first
// byte: counting in steps or not) and a manual clock, on a small disc whose every frame
// differs. After each run it checks what the output played:
//  - every play Done with success was heard whole and bit-exact, plays in order, and a
//    range followed on in time comes after exactly the silence asked;
//  - nothing of a dropped range is heard after its drop;
//  - each play gets one Done at most, exactly one once it runs to its end, none after a
//    stop; nothing fails.
// Deterministic: before each millisecond of the clock the readers are let do all they can.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "cdaudio/disc_source.h"
#include "cdaudio/synthetic_disc.h"
#include "doubles/fake_sink.h"
#include "doubles/manual_playback_clock.h"
#include "engine/engine_player.h"
#include "engine/gain_stage.h"

namespace {

using cdaudio::FramesPerSector;
using cdaudio::SampleRate;
using cdaudio::SyntheticDisc;
using engine::Frames;
using Samples = std::vector<std::int16_t>;

constexpr std::int64_t LeadIn = std::int64_t{cdaudio::PregapSectors} * FramesPerSector;
constexpr int Tracks = 8;
constexpr std::int32_t TrackSectors = 75;  // a second each
// A run's clock goes this far at most, and then as long as it takes to drain.
constexpr std::int64_t MaxRunMs = 12000;
constexpr std::int64_t DrainMs = 8000;
// A follow asked this long before the stream reaches its silence comes exactly after it
// (its reader starts on the player's next tick).
constexpr std::int64_t FollowMarginFrames = SampleRate / 4;

[[noreturn]] void fault(const char* what, int a = 0, int b = 0) {
    std::fprintf(stderr, "engine_commands_fuzz: %s (%d, %d)\n", what, a, b);
    std::abort();
}

// A disc whose every frame is told apart from every other: what a stream holds shows which
// frames of which range it is, and nothing else matches them.
class CountingDisc : public cdaudio::DiscSource {
  public:
    static std::int16_t sample(std::int64_t frame, int channel) {
        return channel == 0 ? std::int16_t(1000 + frame % 30000)
                            : std::int16_t(-1000 - frame / 30000);
    }
    QString name() const override { return QStringLiteral("Contador"); }
    std::vector<cdaudio::TrackInfo> tableOfContents() override {
        return SyntheticDisc::audioTracks(std::vector<std::int32_t>(Tracks, TrackSectors));
    }
    bool readSectors(std::int32_t firstSector, std::int32_t sectorCount, std::int16_t* out,
                     QString* /*error*/) override {
        const std::int64_t first = LeadIn + std::int64_t{firstSector} * FramesPerSector;
        for (std::int64_t f = 0; f < std::int64_t{sectorCount} * FramesPerSector; ++f) {
            *out++ = sample(first + f, 0);
            *out++ = sample(first + f, 1);
        }
        return true;
    }
};

struct Range {
    int track = 0;  // 1-based
    std::int64_t first = 0;
    std::int64_t end = 0;
    double gainDb = 0.0;
    bool operator==(const Range&) const = default;
    bool overlaps(const Range& o) const {
        return track == o.track && first < o.end && o.first < end;
    }
};

// What a stream was when something happened: the how-manyth opened, and its counts.
struct StreamPoint {
    std::size_t stream = 0;  // 1-based index into the streams opened; 0: none open
    std::int64_t pulled = 0;
    std::int64_t heard = 0;
};

struct Play {
    Range range;
    int dones = 0;
    bool ok = true;
    bool over = false;  // superseded or stopped: it may have no Done
    // Claimed as the follow of the play before, with that silence asked at that point.
    std::optional<std::int64_t> followGap;
    StreamPoint followAt;
};

struct Drop {
    Range range;
    StreamPoint at;
    std::size_t opened = 0;  // streams opened by then
    std::size_t command = 0;
};

class Run {
  public:
    explicit Run(doubles::CountQuirks quirks) {
        auto clock = std::make_unique<doubles::ManualPlaybackClock>();
        clock_ = clock.get();
        auto outputs = std::make_unique<doubles::FakeSinks>(*clock_, quirks);
        outputs_ = outputs.get();
        outputs_->addDevice("deck", QStringLiteral("Pletina"));
        outputs_->keepClosedStreams();
        player_ = std::make_unique<engine::EnginePlayer>(std::move(outputs), std::move(clock));
        QObject::connect(player_.get(), &cdaudio::PcmPlayer::finished,
                         [this](bool ok, const QString&) { onFinished(ok); });
        QObject::connect(player_.get(), &cdaudio::PcmPlayer::unclaimedFailed,
                         [](const QString&) { fault("a range sounding on its own failed"); });
    }
    ~Run() { player_.reset(); }

    void execute(const std::uint8_t* data, std::size_t size) {
        std::size_t i = 0;
        const auto next = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
        while (i < size && clock_->nowMs() < MaxRunMs) {
            ++command_;
            const std::uint8_t op = next();
            switch (op % 10) {
                case 0:
                    start(range(next(), next(), next()));
                    break;
                case 1:
                    follow(range(next(), next(), next()), next());
                    break;
                case 2:
                    cue(range(next(), next(), next()), next());
                    break;
                case 3:
                    dropAllLive();
                    if (current_ != nullptr) current_->over = true;
                    current_ = nullptr;
                    player_->stop();
                    break;
                case 4:
                    player_->pause();
                    break;
                case 5:
                    player_->resume();
                    break;
                case 6: {
                    const Range r = range(next(), next(), next());
                    noteStarted(r);
                    player_->prepare(disc_, Frames(r.first), Frames(r.end));
                    break;
                }
                case 7:
                    player_->clearFollowing();
                    // Whether it cleared depends on whether the follow began: no more
                    // telling which follow holds.
                    if (!follows_.empty()) follows_.push_back({Range{}, StreamPoint{}});
                    break;
                case 8:
                    step(std::int64_t(next()) * 4 + 1);
                    break;
                case 9:
                    // The start() that takes up what follows on or was cued.
                    if (!live_.empty()) start(live_.back());
                    break;
            }
            step(0);
            if (trace_) {
                const StreamPoint at = point();
                std::fprintf(stderr,
                             "%zu: op %d at %lld ms: state %d, stream %zu pulled %lld heard %lld\n",
                             command_, op % 10, static_cast<long long>(clock_->nowMs()),
                             int(player_->state()), at.stream, static_cast<long long>(at.pulled),
                             static_cast<long long>(at.heard));
            }
        }
        player_->resume();
        for (std::int64_t ms = 0; ms < DrainMs && !drained(); ms += 10) step(10);
        check();
    }

  private:
    Range range(std::uint8_t a, std::uint8_t b, std::uint8_t c) const {
        Range r;
        r.track = 1 + a % Tracks;
        const std::int64_t trackFirst =
            LeadIn + std::int64_t(r.track - 1) * TrackSectors * FramesPerSector;
        const std::int64_t trackFrames = std::int64_t{TrackSectors} * FramesPerSector;
        r.first = trackFirst + std::int64_t(b) * trackFrames / 512;
        // Mostly songs of a good part of a second; now and then a frame or none.
        const std::int64_t length = c < 8 ? c : std::int64_t(c) * trackFrames / 512;
        r.end = std::min(r.first + length, trackFirst + trackFrames);
        r.gainDb = (a / Tracks) % 4 == 3 ? -4.5 : 0.0;
        return r;
    }

    StreamPoint point() const {
        const doubles::FakeSink* sink = outputs_->current();
        if (sink == nullptr) return {};
        return {outputs_->opens().size(), sink->pulled().count(), sink->played().count()};
    }

    void noteStarted(const Range& r) {
        // A dropped range asked for again may be heard again.
        for (Drop& d : drops_) {
            if (d.range.overlaps(r)) d.range.end = d.range.first;
        }
    }

    void dropAllLive() {
        const StreamPoint at = point();
        for (const Range& r : live_) drops_.push_back({r, at, outputs_->opens().size(), command_});
        live_.clear();
        follows_.clear();
    }

    void start(const Range& r) {
        const bool unclaimed = player_->state() == cdaudio::PlayerState::Unclaimed;
        const bool claims = unclaimed && std::find(live_.begin(), live_.end(), r) != live_.end();
        if (current_ != nullptr) current_->over = true;
        plays_.push_back(std::make_unique<Play>());
        Play* play = plays_.back().get();
        play->range = r;
        if (claims && follows_.size() == 1 && follows_.front().first == r && previousDone_) {
            play->followGap = followGap_;
            play->followAt = follows_.front().second;
        }
        if (!claims) dropAllLive();
        noteStarted(r);
        follows_.clear();
        live_.clear();
        live_.push_back(r);
        current_ = play;
        previousDone_ = false;
        player_->start(disc_, Frames(r.first), Frames(r.end), r.gainDb);
    }

    void follow(const Range& r, std::uint8_t gap) {
        if (!player_->playing()) return;
        noteStarted(r);
        const std::int64_t gapFrames = gap < 16 ? gap : std::int64_t(gap) * SampleRate / 256;
        player_->follow(disc_, Frames(r.first), Frames(r.end), Frames(gapFrames), r.gainDb);
        live_.push_back(r);
        if (!follows_.empty() && !(follows_.front().first == r && followGap_ == gapFrames)) {
            // Two different follows: which one holds depends on whether the first began.
            follows_.push_back({r, point()});
        } else if (follows_.empty()) {
            follows_.push_back({r, point()});
            followGap_ = gapFrames;
        }
    }

    void cue(const Range& r, std::uint8_t delay) {
        if (player_->state() != cdaudio::PlayerState::Idle || r.end <= r.first) return;
        dropAllLive();
        noteStarted(r);
        player_->cue(disc_, Frames(r.first), Frames(r.end),
                     Frames(std::int64_t(delay) * SampleRate / 128), r.gainDb);
        live_.push_back(r);
    }

    void onFinished(bool ok) {
        if (current_ == nullptr) fault("Done for no play, or after a stop");
        ++current_->dones;
        if (current_->dones > 1) fault("a play Done twice");
        current_->ok = ok;
        if (!ok) fault("a play failed");
        previousDone_ = true;
    }

    void settle() const {
        QElapsedTimer t;
        t.start();
        while (!player_->readsSettled()) {
            if (t.elapsed() > 20000) fault("the readers never settle");
            std::this_thread::yield();
        }
    }

    void step(std::int64_t ms) {
        for (std::int64_t k = 0; k < ms; ++k) {
            settle();
            clock_->advance(1);
            outputs_->pump();
            QCoreApplication::processEvents();
        }
        if (ms == 0) {
            settle();
            QCoreApplication::processEvents();
        }
    }

    bool drained() const {
        return current_ == nullptr || current_->dones > 0 ||
               player_->state() == cdaudio::PlayerState::Idle;
    }

    // The streams as heard: every frame pulled, and how many were played out.
    std::vector<std::pair<const Samples*, std::int64_t>> streams() const {
        std::vector<std::pair<const Samples*, std::int64_t>> all;
        for (const auto& c : outputs_->closedStreams())
            all.emplace_back(&c.samples, c.heard.count());
        if (const doubles::FakeSink* sink = outputs_->current())
            all.emplace_back(&sink->samples(), sink->played().count());
        return all;
    }

    Samples expected(const Range& r) const {
        Samples s;
        s.reserve(std::size_t(r.end - r.first) * 2);
        for (std::int64_t f = r.first; f < r.end; ++f) {
            s.push_back(CountingDisc::sample(f, 0));
            s.push_back(CountingDisc::sample(f, 1));
        }
        engine::GainStage gain(r.gainDb);
        gain.process(s.data(), s.size() / 2);
        return s;
    }

    // Where the frames of a play went, for the report of a fault.
    static void explain(const Play& play, const Samples& want,
                        const std::vector<std::pair<const Samples*, std::int64_t>>& all) {
        std::fprintf(stderr, "play of frames %lld..%lld at %.1f dB:\n",
                     static_cast<long long>(play.range.first),
                     static_cast<long long>(play.range.end), play.range.gainDb);
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Samples& s = *all[k].first;
            std::int64_t from = -1;
            std::int64_t run = 0;
            for (std::size_t f = 0; f + 1 < s.size(); f += 2) {
                if (s[f] == want[0] && s[f + 1] == want[1]) {
                    from = std::int64_t(f / 2);
                    while (std::size_t(run) * 2 < want.size() &&
                           f + std::size_t(run) * 2 < s.size() &&
                           s[f + std::size_t(run) * 2] == want[std::size_t(run) * 2])
                        ++run;
                    break;
                }
            }
            for (std::size_t f = 0; f + 1 < s.size(); f += 2) {
                if (s[f] != 0 || s[f + 1] != 0) {
                    std::fprintf(stderr, "  first sound at %zu: %d %d; want %d %d\n", f / 2, s[f],
                                 s[f + 1], want[0], want[1]);
                    break;
                }
            }
            std::fprintf(
                stderr,
                "  stream %zu: %zu frames, %lld heard; first frame at %lld, %lld in a row\n", k + 1,
                s.size() / 2, static_cast<long long>(all[k].second), static_cast<long long>(from),
                static_cast<long long>(run));
        }
    }

    void check() {
        if (current_ != nullptr && !current_->over && current_->dones != 1 &&
            player_->state() == cdaudio::PlayerState::Idle)
            fault("a play that ran to its end was not Done");
        const auto all = streams();
        if (all.size() != outputs_->opens().size()) fault("a stream was not kept");
        // Every play Done with success, heard whole, in order.
        std::size_t stream = 0;
        std::int64_t at = 0;
        std::int64_t lastEnd = -1;  // where the play before ended, in the same stream
        for (const auto& play : plays_) {
            if (play->dones == 0 || play->range.end <= play->range.first) {
                lastEnd = -1;
                continue;
            }
            const Samples want = expected(play->range);
            bool found = false;
            for (; stream < all.size() && !found; ++stream, at = 0, lastEnd = -1) {
                const Samples& s = *all[stream].first;
                const auto heardEnd =
                    s.begin() +
                    std::min<std::ptrdiff_t>(all[stream].second * 2, std::ptrdiff_t(s.size()));
                if (play->followGap && lastEnd >= 0 && play->followAt.stream == stream + 1 &&
                    play->followAt.pulled + FollowMarginFrames <= lastEnd + *play->followGap) {
                    // Exactly the silence asked, then the range.
                    const std::int64_t from = lastEnd;
                    const std::int64_t gap = *play->followGap;
                    const std::int64_t to = from + gap + std::int64_t(want.size() / 2);
                    if (to > all[stream].second) fault("a followed range not heard whole");
                    if (!std::all_of(s.begin() + from * 2, s.begin() + (from + gap) * 2,
                                     [](std::int16_t v) { return v == 0; }))
                        fault("no silence between a play and its follow", int(from), int(gap));
                    if (!std::equal(want.begin(), want.end(), s.begin() + (from + gap) * 2))
                        fault("a followed range not after exactly its silence", int(from),
                              int(gap));
                    at = to;
                    lastEnd = to;
                    found = true;
                    ++exactFollows_;
                    break;
                }
                const auto hit =
                    std::search(s.begin() + at * 2, heardEnd, want.begin(), want.end());
                if (hit != heardEnd) {
                    at = (hit - s.begin()) / 2 + std::int64_t(want.size() / 2);
                    lastEnd = at;
                    found = true;
                    break;
                }
            }
            if (found) ++heardPlays_;
            if (!found) {
                explain(*play, want, all);
                fault("a play Done that was not heard whole, in order");
            }
        }
        if (trace_) {
            std::fprintf(stderr, "checked: %d plays heard whole, %d follows exact\n", heardPlays_,
                         exactFollows_);
        }
        // Nothing of a dropped range after its drop.
        for (const Drop& d : drops_) {
            if (d.range.end - d.range.first < 64) continue;
            const Samples want = expected(d.range);
            constexpr std::size_t Window = 32;  // samples
            std::unordered_set<std::uint64_t> windows;
            const auto hash = [](const std::int16_t* p) {
                std::uint64_t h = 1469598103934665603ULL;
                for (std::size_t k = 0; k < Window; ++k)
                    h = (h ^ std::uint16_t(p[k])) * 1099511628211ULL;
                return h;
            };
            const auto loud = [](const std::int16_t* p) {
                return std::any_of(p, p + Window,
                                   [](std::int16_t v) { return v > 256 || v < -256; });
            };
            for (std::size_t k = 0; k + Window <= want.size(); k += 2) {
                if (loud(&want[k])) windows.insert(hash(&want[k]));
            }
            // In the stream open at the drop, from what was heard then; in every later one,
            // from its start.
            const std::size_t open = outputs_->opens().size();
            for (std::size_t k = d.at.stream > 0 ? d.at.stream - 1 : d.opened; k < open; ++k) {
                const Samples& s = *all[k].first;
                const std::int64_t heardEnd =
                    std::min<std::int64_t>(all[k].second, std::int64_t(s.size() / 2));
                const std::int64_t from = k + 1 == d.at.stream ? d.at.heard : 0;
                for (std::int64_t f = from; (f + 16) <= heardEnd; ++f) {
                    const std::int16_t* p = &s[std::size_t(f) * 2];
                    ++droppedFramesChecked_;
                    if (loud(p) && windows.count(hash(p)) > 0 &&
                        std::search(want.begin(), want.end(), p, p + Window) != want.end())
                        fault("a dropped range heard after its drop", int(d.command), int(f));
                }
            }
        }
        if (trace_)
            std::fprintf(stderr, "checked: %lld frames after drops\n",
                         static_cast<long long>(droppedFramesChecked_));
    }

    CountingDisc disc_;
    doubles::ManualPlaybackClock* clock_ = nullptr;
    doubles::FakeSinks* outputs_ = nullptr;
    std::unique_ptr<engine::EnginePlayer> player_;
    std::vector<std::unique_ptr<Play>> plays_;
    Play* current_ = nullptr;
    bool previousDone_ = false;
    std::vector<Range> live_;                             // what may be in the player's queue
    std::vector<std::pair<Range, StreamPoint>> follows_;  // asked since the play started
    std::int64_t followGap_ = 0;
    std::vector<Drop> drops_;
    std::size_t command_ = 0;
    int heardPlays_ = 0;
    int exactFollows_ = 0;
    std::int64_t droppedFramesChecked_ = 0;
    // ENGINE_FUZZ_TRACE set: each command is told on stderr, to follow a fault's input.
    const bool trace_ = std::getenv("ENGINE_FUZZ_TRACE") != nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 512) return 0;
    if (size == 0) return 0;
    // The first byte: whether the output reports its count in steps, as some servers do.
    doubles::CountQuirks quirks;
    if (data[0] % 4 == 3) quirks.step = 1024;
    Run run(quirks);
    run.execute(data + 1, size - 1);
    return 0;
}
