#include "engine/renderer.h"

#include <algorithm>

namespace engine {

namespace {

// How far a range's reader may run ahead of what goes out: seconds, to ride out a sector
// that cdio-paranoia has to read again and again.
constexpr std::size_t RingFrames = std::size_t{cdaudio::SampleRate} * 3;
// Rings kept for the ranges to come: a range reads while the one before it still goes out
// of its ring.
constexpr std::size_t MaxSpareRings = 2;

std::int64_t usToFrames(std::int64_t us) {
    return us * cdaudio::SampleRate / 1000000;
}

}  // namespace

Renderer::Renderer(Mode mode, HeardAt heardAt, std::function<std::int64_t()> nowUs)
    : mode_(mode), heardAt_(std::move(heardAt)), nowUs_(std::move(nowUs)) {}

Renderer::~Renderer() {
    dropAll();
}

void Renderer::render(std::int16_t* out, Frames frames) {
    const std::lock_guard lock(mutex_);
    const std::int64_t n = frames.count();
    if (n <= 0) return;
    const std::int64_t at = written_;
    if (tone_ != nullptr) {
        tone_->fill(out, std::size_t(n));
        written_ += n;
    } else {
        const std::int64_t got = renderQueue(out, frames).count();
        std::fill(out + got * 2, out + n * 2, std::int16_t{0});
        written_ += n - got;
    }
    peaks_.note(at, out, n);
}

Frames Renderer::renderSome(std::int16_t* out, Frames frames) {
    const std::lock_guard lock(mutex_);
    return renderQueue(out, frames);
}

Frames Renderer::renderQueue(std::int16_t* out, Frames frames) {
    std::int64_t room = frames.count();
    while (room > 0) {
        Item* next = nullptr;
        for (const auto& item : queue_) {
            if (item->phase == Item::Phase::Waiting || item->phase == Item::Phase::Writing) {
                next = item.get();
                break;
            }
            // Nothing goes out past a failed item.
            if (item->phase == Item::Phase::Failed) break;
        }
        if (next == nullptr) break;
        if (auto* until = std::get_if<SilenceUntil>(&next->segment)) {
            // Its silence runs to the instant the range after it is due, as the stream will
            // sound it; fixed now, as late as can be.
            std::int64_t silence = 0;
            if (heardAt_ && nowUs_) {
                const std::int64_t now = nowUs_();
                const std::int64_t due = heardAt_(now).count() + usToFrames(until->dueUs - now);
                silence = std::max<std::int64_t>(0, due - written_);
            }
            next->segment = Silence{Frames(silence)};
            next->silenceLeft = Frames(silence);
        }
        if (std::holds_alternative<Silence>(next->segment)) {
            next->phase = Item::Phase::Writing;
            const std::int64_t n = std::min(next->silenceLeft.count(), room);
            renderSilence(out, n, room);
            next->silenceLeft -= Frames(n);
            if (next->silenceLeft <= Frames()) next->phase = Item::Phase::Written;
            continue;
        }
        if (!renderRange(*next, out, room)) break;
    }
    return frames - Frames(room);
}

void Renderer::renderSilence(std::int16_t*& out, std::int64_t frames, std::int64_t& room) {
    std::fill(out, out + frames * 2, std::int16_t{0});
    out += frames * 2;
    room -= frames;
    written_ += frames;
}

bool Renderer::renderRange(Item& item, std::int16_t*& out, std::int64_t& room) {
    if (item.total() <= Frames()) {
        item.startAt = item.endAt = written_;
        item.phase = Item::Phase::Written;
        return true;
    }
    if (item.reader == nullptr) {
        if (mode_ == Mode::Live) {
            // Its reader waits for the range before it to be read.
            if (item.queued > Frames()) item.starved += Frames(room);
            return false;
        }
        startReader(item);
    }
    const auto want = std::size_t(std::min(room, (item.total() - item.queued).count()));
    const std::size_t n =
        mode_ == Mode::File ? item.ring->readWaiting(out, want) : item.ring->read(out, want);
    if (n == 0) {
        if (item.ring->failed() || mode_ == Mode::File) {
            item.phase = Item::Phase::Failed;
            return false;
        }
        // Not read yet: a drive's first read after a seek can take a second. Once the range
        // has begun, what goes out meanwhile is a hole in it; before it, the silence before
        // it goes on until its first frames are read (a drive's seek after a prompt
        // lengthens that silence, it cuts nothing).
        if (item.queued > Frames()) item.starved += Frames(room);
        return false;
    }
    item.gain.process(out, n);
    if (item.queued == Frames()) item.startAt = written_;
    item.phase = Item::Phase::Writing;
    item.queued += Frames(std::int64_t(n));
    out += n * 2;
    room -= std::int64_t(n);
    written_ += std::int64_t(n);
    if (item.queued == item.total()) {
        item.endAt = written_;
        item.phase = Item::Phase::Written;
        soundEndsAt_ = item.endAt;
    }
    return true;
}

std::unique_ptr<Renderer::Item> Renderer::make(Segment segment, bool continuous) {
    auto item = std::make_unique<Item>();
    item->segment = std::move(segment);
    item->continuous = continuous;
    if (const auto* silence = std::get_if<Silence>(&item->segment)) {
        item->silenceLeft = std::max(silence->length, Frames());
    } else if (const auto* range = std::get_if<RangeAtGain>(&item->segment)) {
        item->gain.setGain(range->gainDb);
        const std::lock_guard lock(spareMutex_);
        if (!spareRings_.empty()) {
            item->ring = std::move(spareRings_.back());
            spareRings_.pop_back();
            item->ring->reset();
        } else {
            item->ring = std::make_unique<FrameRing>(RingFrames);
        }
    }
    return item;
}

void Renderer::startReader(Item& item) {
    const RangeAtGain& range = item.range();
    item.reader =
        std::make_unique<ReaderThread>(*range.source, range.toc, *item.ring, range.frames);
}

void Renderer::drop(std::unique_ptr<Item> item) {
    if (item == nullptr || !item->isRange()) return;
    std::unique_ptr<FrameRing> ring = std::move(item->ring);
    std::unique_ptr<ReaderThread> reader = std::move(item->reader);
    item.reset();
    const std::lock_guard lock(spareMutex_);
    for (auto a = abandoned_.begin(); a != abandoned_.end();) {
        if (a->reader->ended()) {
            a->reader.reset();
            keepRing(std::move(a->ring));
            a = abandoned_.erase(a);
        } else {
            ++a;
        }
    }
    if (reader == nullptr || reader->ended()) {
        reader.reset();
        keepRing(std::move(ring));
        return;
    }
    reader->cancel();
    abandoned_.push_back({std::move(ring), std::move(reader)});
}

void Renderer::keepRing(std::unique_ptr<FrameRing> ring) {
    if (ring != nullptr && spareRings_.size() < MaxSpareRings)
        spareRings_.push_back(std::move(ring));
}

void Renderer::dropAll() {
    Queue queue;
    {
        const std::lock_guard lock(mutex_);
        queue.swap(queue_);
        tone_.reset();
    }
    for (auto& item : queue) {
        if (item->reader) item->reader->cancel();
    }
    queue.clear();
    const std::lock_guard lock(spareMutex_);
    abandoned_.clear();
    spareRings_.clear();
}

bool Renderer::readsSettled() {
    const std::lock_guard lock(mutex_);
    return std::all_of(queue_.begin(), queue_.end(), [](const auto& item) {
        return !item->isRange() || item->reader == nullptr || item->reader->ended() ||
               item->ring->waitingForRoom() || item->ring->failed();
    });
}

}  // namespace engine
