// The renderer alone over synthetic discs: what it hands out is the concatenation of its
// segments, to the sample, in both modes; what each mode does when the disc is slow or
// fails; and render() on a thread of its own while the owner changes the queue.
#include "engine/renderer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "doubles/cdaudio_support.h"
#include "doubles/slow_disc.h"

namespace engine {
namespace {

using cdaudio::FramesPerSector;
using cdaudio::SampleRate;
using cdaudio::SyntheticDisc;
using Samples = std::vector<std::int16_t>;

constexpr std::int64_t LeadIn = std::int64_t{cdaudio::PregapSectors} * FramesPerSector;

// One segment of a test's program, with the samples it must come out as.
struct Piece {
    Segment segment;
    Samples expected;
};

Piece silence(std::int64_t frames) {
    return {Silence{Frames(frames)}, Samples(std::size_t(frames) * 2, 0)};
}

Piece range(SyntheticDisc& disc, std::int64_t first, std::int64_t end, double gainDb = 0.0) {
    Samples expected = cdaudio_test::expectedSamples(disc, Frames(first), Frames(end));
    // The one gain stage, run over the disc's frames in one go from its first seed.
    GainStage gain(gainDb);
    gain.process(expected.data(), expected.size() / 2);
    return {RangeAtGain{&disc, disc.tableOfContents(), {Frames(first), Frames(end)}, gainDb},
            std::move(expected)};
}

void waitUntil(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Queues the pieces. A live renderer's owner starts the readers; each is let read its
// range whole before anything goes out, so that nothing comes out as silence.
std::vector<Renderer::Item*> queue(Renderer& renderer, Renderer::Mode mode,
                                   std::vector<Piece>& pieces) {
    std::vector<Renderer::Item*> items;
    for (Piece& p : pieces) {
        auto item = renderer.make(p.segment);
        if (mode == Renderer::Mode::Live && item->isRange()) Renderer::startReader(*item);
        items.push_back(item.get());
        renderer.lock().queue().push_back(std::move(item));
    }
    if (mode == Renderer::Mode::Live) waitUntil([&] { return renderer.readsSettled(); });
    return items;
}

// Pulls everything out in blocks of an odd size, as a driver would.
Samples pull(Renderer& renderer, Renderer::Mode mode, std::int64_t frames,
             std::int64_t block = 1001) {
    Samples out(std::size_t(frames) * 2, 0x5555);
    for (std::int64_t at = 0; at < frames;) {
        const std::int64_t n = std::min(block, frames - at);
        if (mode == Renderer::Mode::Live) {
            renderer.render(out.data() + at * 2, Frames(n));
            at += n;
        } else {
            const Frames got = renderer.renderSome(out.data() + at * 2, Frames(n));
            at += got.count();
            if (got < Frames(n)) {
                out.resize(std::size_t(at) * 2);
                break;
            }
        }
    }
    return out;
}

Samples concatenation(const std::vector<Piece>& pieces) {
    Samples all;
    for (const Piece& p : pieces) all.insert(all.end(), p.expected.begin(), p.expected.end());
    return all;
}

std::int64_t firstDifference(const Samples& a, const Samples& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return std::int64_t(i / 2);
    }
    return a.size() == b.size() ? -1 : std::int64_t(n / 2);
}

class RendererModes : public ::testing::TestWithParam<Renderer::Mode> {};

// Silences, ranges at 0 dB and at a gain, one across a data track and past the disc's end,
// one from the lead-in gap into the first track: out they come one after the other, each
// range exactly as the disc holds it (or as the gain stage makes it).
TEST_P(RendererModes, TheOutputIsTheConcatenationOfTheSegments) {
    const Renderer::Mode mode = GetParam();
    // Tracks 2 and 3 are short; track 4 is data.
    auto disc = cdaudio_test::sampleDisc();
    const auto& t = disc->tracks();
    const std::int64_t track3 = LeadIn + std::int64_t{t[2].firstSector} * FramesPerSector;
    const std::int64_t data = LeadIn + std::int64_t{t[3].firstSector} * FramesPerSector;
    const std::int64_t discEnd = data + std::int64_t{t[3].sectorCount} * FramesPerSector;
    std::vector<Piece> pieces;
    pieces.push_back(silence(100));
    pieces.push_back(range(*disc, LeadIn - 700, LeadIn + 3000));
    pieces.push_back(silence(0));
    pieces.push_back(range(*disc, track3 - 2000, track3 + 5000, -6.0));
    pieces.push_back(silence(1));
    pieces.push_back(range(*disc, data - 3000, data + 2000));
    pieces.push_back(range(*disc, discEnd - 500, discEnd + 800, 3.0));
    pieces.push_back(range(*disc, track3 + 17, track3 + 17 + SampleRate));
    pieces.push_back(silence(4410));
    Renderer renderer(mode);
    const std::vector<Renderer::Item*> items = queue(renderer, mode, pieces);
    const Samples expected = concatenation(pieces);
    const std::int64_t total = std::int64_t(expected.size() / 2);
    const std::int64_t tail = mode == Renderer::Mode::Live ? 3000 : 0;
    Samples out = pull(renderer, mode, total + 3000);
    ASSERT_EQ(std::int64_t(out.size() / 2), total + tail) << "a file's render ends with its queue";
    const Samples head(out.begin(), out.begin() + std::ptrdiff_t(expected.size()));
    EXPECT_EQ(firstDifference(head, expected), -1);
    EXPECT_TRUE(std::all_of(out.begin() + std::ptrdiff_t(expected.size()), out.end(),
                            [](std::int16_t v) { return v == 0; }))
        << "past the queue: silence";
    // Each range knows where it went in the stream.
    std::int64_t at = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto frames = std::int64_t(pieces[i].expected.size() / 2);
        EXPECT_EQ(items[i]->phase, Renderer::Item::Phase::Written) << "item " << i;
        if (items[i]->isRange()) {
            EXPECT_EQ(items[i]->startAt, at) << "item " << i;
            EXPECT_EQ(items[i]->endAt, at + frames) << "item " << i;
            EXPECT_EQ(items[i]->starved, Frames()) << "item " << i;
        }
        at += frames;
    }
    EXPECT_EQ(renderer.lock().written(), total + tail);
}

// A failed read fails its item with the source's text; nothing goes out past it.
TEST_P(RendererModes, AFailedReadFailsTheItemWithTheSourcesText) {
    const Renderer::Mode mode = GetParam();
    const QString text = QStringLiteral("Error de lectura en el sector 700.");
    cdaudio_test::FailingDisc disc(700, text);
    std::vector<Piece> pieces;
    pieces.push_back(range(disc, LeadIn, LeadIn + 200 * FramesPerSector));
    pieces.push_back(silence(100));
    pieces.push_back(range(disc, LeadIn + 690 * FramesPerSector, LeadIn + 720 * FramesPerSector));
    pieces.push_back(silence(100));
    Renderer renderer(mode);
    // The good range first, whole; then the one that fails.
    const std::vector<Renderer::Item*> items = queue(renderer, mode, pieces);
    const std::int64_t good = 200 * FramesPerSector + 100;
    const Samples out = pull(renderer, mode, good + 30 * FramesPerSector + 100);
    const Samples expected = concatenation({pieces[0], pieces[1]});
    EXPECT_EQ(
        firstDifference(Samples(out.begin(), out.begin() + std::ptrdiff_t(good * 2)), expected),
        -1);
    EXPECT_EQ(items[0]->phase, Renderer::Item::Phase::Written);
    EXPECT_EQ(items[2]->phase, Renderer::Item::Phase::Failed);
    EXPECT_EQ(items[2]->ring->error(), text);
    EXPECT_EQ(items[3]->phase, Renderer::Item::Phase::Waiting) << "went on past a failed item";
    if (mode == Renderer::Mode::File) {
        // What was read before the failing chunk is in; nothing after it.
        EXPECT_LE(std::int64_t(out.size() / 2), good + 30 * FramesPerSector);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RendererModes,
                         ::testing::Values(Renderer::Mode::Live, Renderer::Mode::File),
                         [](const auto& info) {
                             return std::string(info.param == Renderer::Mode::Live ? "live"
                                                                                   : "file");
                         });

// A file's renderer waits for a slow disc, reading each range itself when it comes to it:
// it never fills a wait with silence.
TEST(RendererFile, WaitsForASlowDiscAndNeverInsertsSilence) {
    doubles::SlowDisc disc(SyntheticDisc::audioTracks({600, 600}), 15, 40);
    std::vector<Piece> pieces;
    pieces.push_back(range(disc, LeadIn + 5 * FramesPerSector + 3, LeadIn + 60 * FramesPerSector));
    pieces.push_back(silence(441));
    pieces.push_back(
        range(disc, LeadIn + 650 * FramesPerSector, LeadIn + 700 * FramesPerSector, -1.5));
    Renderer renderer(Renderer::Mode::File);
    const std::vector<Renderer::Item*> items = queue(renderer, Renderer::Mode::File, pieces);
    EXPECT_EQ(items[0]->reader, nullptr) << "a file's renderer starts its readers itself";
    const Samples expected = concatenation(pieces);
    const Samples out = pull(renderer, Renderer::Mode::File, std::int64_t(expected.size()));
    EXPECT_EQ(firstDifference(out, expected), -1);
    EXPECT_GT(disc.readsStarted(), 10);
    for (const Renderer::Item* item : items) EXPECT_EQ(item->starved, Frames());
}

// A live renderer never waits: frames of a begun range that are not read yet go out as
// silence and are counted as starved; before its first frame, silence is no hole.
TEST(RendererLive, CountsStarvedFramesWhenABegunRangesReaderIsBehind) {
    // The first read comes at once, every read after it a long while later.
    doubles::SlowDisc disc(SyntheticDisc::audioTracks({600}), 1500, 0);
    const std::int64_t first = LeadIn;
    const auto chunk = std::int64_t(RangeReader::ChunkFrames);
    std::vector<Piece> pieces;
    pieces.push_back(range(disc, first, first + 4 * chunk));
    Renderer renderer(Renderer::Mode::Live);
    auto item = renderer.make(pieces[0].segment);
    Renderer::Item* r = item.get();
    // Nothing read yet (no reader): silence, and no hole.
    renderer.lock().queue().push_back(std::move(item));
    const Samples before = pull(renderer, Renderer::Mode::Live, 500);
    EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_EQ(r->starved, Frames());
    EXPECT_EQ(r->startAt, -1);
    {
        auto locked = renderer.lock();
        Renderer::startReader(*r);
    }
    waitUntil([&] { return r->ring->available() >= std::size_t(chunk); });
    // The first chunk goes out whole, the 1000 frames after it as silence.
    const Samples out = pull(renderer, Renderer::Mode::Live, chunk + 1000, chunk + 1000);
    EXPECT_EQ(firstDifference(
                  Samples(out.begin(), out.begin() + chunk * 2),
                  Samples(pieces[0].expected.begin(), pieces[0].expected.begin() + chunk * 2)),
              -1);
    EXPECT_TRUE(
        std::all_of(out.begin() + chunk * 2, out.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_EQ(r->startAt, 500);
    EXPECT_EQ(r->queued, Frames(chunk));
    EXPECT_EQ(r->starved, Frames(1000));
    EXPECT_EQ(r->phase, Renderer::Item::Phase::Writing);
    EXPECT_EQ(renderer.lock().written(), 500 + chunk + 1000);
}

// A SilenceUntil becomes the silence up to its instant, as the owner's hooks tell where
// the stream is heard when it comes to it; an instant already past is no silence.
struct UntilCase {
    const char* name;
    std::int64_t heardNow;  // frames heard at the instant of the render
    std::int64_t dueInUs;   // from that instant
    std::int64_t silence;   // frames of silence it must come out as
};

class RendererUntil : public ::testing::TestWithParam<UntilCase> {};

TEST_P(RendererUntil, ResolvesThroughTheHooksWhenItComesToIt) {
    const UntilCase& c = GetParam();
    constexpr std::int64_t NowUs = 7'000'000;
    constexpr std::int64_t Before = 2000;  // silence queued before it
    int asked = 0;
    Renderer renderer(
        Renderer::Mode::Live,
        [&](std::int64_t nowUs) {
            ++asked;
            EXPECT_EQ(nowUs, NowUs);
            return Frames(c.heardNow);
        },
        [] { return NowUs; });
    auto disc = cdaudio_test::otherDisc();
    std::vector<Piece> pieces;
    pieces.push_back(silence(Before));
    pieces.push_back({SilenceUntil{NowUs + c.dueInUs}, Samples(std::size_t(c.silence) * 2, 0)});
    pieces.push_back(range(*disc, LeadIn + 100, LeadIn + 100 + 3000));
    const std::vector<Renderer::Item*> items = queue(renderer, Renderer::Mode::Live, pieces);
    // The first block ends in the silence before: the instant is not fixed yet.
    const Samples first = pull(renderer, Renderer::Mode::Live, Before - 1, Before - 1);
    EXPECT_EQ(asked, 0) << "fixed before it was reached";
    const Samples rest = pull(renderer, Renderer::Mode::Live, 1 + c.silence + 3000 + 10);
    EXPECT_EQ(asked, 1);
    Samples out = first;
    out.insert(out.end(), rest.begin(), rest.end());
    const Samples expected = concatenation(pieces);
    EXPECT_EQ(firstDifference(Samples(out.begin(), out.begin() + std::ptrdiff_t(expected.size())),
                              expected),
              -1);
    EXPECT_EQ(items[2]->startAt, Before + c.silence);
}

INSTANTIATE_TEST_SUITE_P(
    Instants, RendererUntil,
    ::testing::Values(
        // 1000 heard, 2000 written: 1000 frames are on their way; due in 0.1 s.
        UntilCase{"dueAhead", 1000, 100000, 1000 + 4410 - 2000},
        UntilCase{"dueWhenTheWrittenIsHeard", 1000, 1000 * 1000000 / SampleRate, 0},
        UntilCase{"dueBeforeTheWrittenIsHeard", 1000, 10000, 0},
        UntilCase{"duePast", 2000, -50000, 0},
        UntilCase{"dueInASecond", 2000, 1000000, SampleRate}),
    [](const auto& info) { return std::string(info.param.name); });

// render() runs on the sink's thread while the owner queues, takes and drops items on its
// own: the lock keeps them apart (ThreadSanitizer sees this), and the stream is whole.
TEST(RendererThreads, RendersOnAnotherThreadWhileTheOwnerChangesTheQueue) {
    auto disc = cdaudio_test::otherDisc();
    Renderer renderer(Renderer::Mode::Live);
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> pulled{0};
    std::thread sink([&] {
        Samples block(256 * 2);
        while (!done) {
            renderer.render(block.data(), Frames(256));
            pulled += 256;
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        const std::int64_t first = LeadIn + std::int64_t(i % 40) * 3 * FramesPerSector;
        auto item = renderer.make(RangeAtGain{disc.get(),
                                              disc->tableOfContents(),
                                              {Frames(first), Frames(first + 2000)},
                                              i % 3 == 0 ? -3.0 : 0.0});
        Renderer::startReader(*item);
        {
            auto locked = renderer.lock();
            locked.queue().push_back(renderer.make(Silence{Frames(i % 7)}));
            locked.queue().push_back(std::move(item));
        }
        // Now and then the owner takes what has gone out, or all of it.
        Renderer::Queue taken;
        {
            auto locked = renderer.lock();
            Renderer::Queue& q = locked.queue();
            if (i % 5 == 4) {
                taken.swap(q);
            } else {
                while (!q.empty() && q.front()->phase == Renderer::Item::Phase::Written) {
                    taken.push_back(std::move(q.front()));
                    q.pop_front();
                }
            }
            (void)locked.written();
        }
        for (auto& item : taken) renderer.drop(std::move(item));
        if (i % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waitUntil([&] { return pulled.load() > 100000; });
    done = true;
    sink.join();
    EXPECT_EQ(renderer.lock().written(), pulled.load());
}

}  // namespace
}  // namespace engine
