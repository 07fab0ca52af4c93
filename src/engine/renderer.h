#pragma once
// The one renderer: turns a queue of segments (silences, silences up to an instant, ranges
// of a disc at a gain) into frames, for whoever pulls them. A driver calls render() on its
// own thread: the sound server's (a tape), a clock's (a silent run) or a worker's (a file,
// as fast as the disc reads). The owner changes the queue from its thread at any time,
// under the renderer's lock; render() takes the same lock for as long as it copies.
//
// Each range is read by a ReaderThread into a FrameRing; its gain is applied as its frames
// are taken out. A live renderer never waits: a range whose frames are not read yet goes
// out as silence until they are (before its first frame, a moment of silence more; after
// it, a hole, counted as starved frames). A renderer for a file waits for the disc
// instead, and starts each range's reader itself when it comes to it.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "cdaudio/tone.h"
#include "engine/frame_ring.h"
#include "engine/gain_stage.h"
#include "engine/peak_ring.h"
#include "engine/range_reader.h"
#include "engine/segments.h"
#include "engine/sound_sink.h"

namespace engine {

// Where a stream frame sounds: the owner's estimate of what is heard at an instant, for a
// SilenceUntil. Called on the renderer's thread under its lock.
using HeardAt = std::function<Frames(std::int64_t nowUs)>;

class Renderer : public FrameSource {
  public:
    enum class Mode {
        Live,  // never waits; what is not read yet is silence
        File,  // waits for the disc; starts its readers itself
    };

    // One queued segment and how far it has gone.
    struct Item {
        enum class Phase { Waiting, Writing, Written, Heard, Failed };
        Segment segment;
        Phase phase = Phase::Waiting;
        Frames silenceLeft;  // Silence: frames still to go out
        // RangeAtGain:
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ReaderThread> reader;  // declared after the ring it fills
        GainStage gain;
        Frames queued;              // frames handed out
        std::int64_t startAt = -1;  // stream frame of its first frame
        std::int64_t endAt = -1;    // stream frame past its last one
        // It goes on in a stream that sounds already (it follows on, or was cued): while its
        // first frames are not read yet the stream goes on with silence.
        bool continuous = false;
        // Frames that went out as silence after its first one: a hole in it.
        Frames starved;

        bool isRange() const { return std::holds_alternative<RangeAtGain>(segment); }
        const RangeAtGain& range() const { return std::get<RangeAtGain>(segment); }
        Frames total() const { return isRange() ? range().length() : Frames(); }
        bool sameRange(const cdaudio::DiscSource& s, FrameRange f) const {
            return isRange() && range().source == &s && range().frames == f;
        }
        bool matches(const cdaudio::DiscSource& s, FrameRange f, double g) const {
            return sameRange(s, f) && gain.gainDb() == g;
        }
    };
    using Queue = std::deque<std::unique_ptr<Item>>;

    explicit Renderer(Mode mode, HeardAt heardAt = {}, std::function<std::int64_t()> nowUs = {});
    ~Renderer() override;

    // FrameSource: exactly frames frames, silence past what is queued.
    void render(std::int16_t* out, Frames frames) override;
    // A file's render: up to frames frames, fewer only once the queue is done (every item
    // Written) or an item failed; returns how many.
    Frames renderSome(std::int16_t* out, Frames frames);

    // The owner's access to the queue, under the lock.
    class Locked {
      public:
        explicit Locked(Renderer& r) : r_(r), lock_(r.mutex_) {}
        Queue& queue() { return r_.queue_; }
        // Frames handed out since the stream began.
        std::int64_t written() const { return r_.written_; }
        void setWritten(std::int64_t frames) { r_.written_ = frames; }
        // The tone goes out in place of the queue while set.
        void setTone(std::unique_ptr<cdaudio::ToneGenerator> tone) { r_.tone_ = std::move(tone); }
        // Stream frame past the last range frame handed out.
        std::int64_t soundEndsAt() const { return r_.soundEndsAt_; }
        void setSoundEndsAt(std::int64_t at) { r_.soundEndsAt_ = at; }

      private:
        Renderer& r_;
        std::lock_guard<std::mutex> lock_;
    };
    Locked lock() { return Locked(*this); }

    // A new item for a segment. A range gets a ring (a spare one where there is one).
    std::unique_ptr<Item> make(Segment segment, bool continuous = false);
    // Starts the reader of a range item.
    static void startReader(Item& item);
    // Lets an item go: its reader at once if it has ended, else once its read is over
    // (never waited for); its ring is kept for a range to come. Not under the lock.
    void drop(std::unique_ptr<Item> item);
    // Waits for every reader left behind (the discs go next).
    void dropAll();
    // Every reader of the queue has done all it can for now: its range is read, it waits
    // for room in its ring, or it failed.
    bool readsSettled();
    // The peaks of the frames render() handed out, by their stream frame: what the
    // stream's output played out, once its count of frames heard has passed them.
    const PeakRing& peaks() const { return peaks_; }

  private:
    // Hands out up to frames frames of the queue into out; returns how many.
    Frames renderQueue(std::int16_t* out, Frames frames);
    // false when the item cannot go on now (its frames are not read yet).
    bool renderRange(Item& item, std::int16_t*& out, std::int64_t& room);
    void renderSilence(std::int16_t*& out, std::int64_t frames, std::int64_t& room);
    void keepRing(std::unique_ptr<FrameRing> ring);

    const Mode mode_;
    HeardAt heardAt_;
    std::function<std::int64_t()> nowUs_;
    std::mutex mutex_;
    Queue queue_;
    std::int64_t written_ = 0;
    std::int64_t soundEndsAt_ = 0;
    std::unique_ptr<cdaudio::ToneGenerator> tone_;
    PeakRing peaks_;  // written under mutex_, read by anyone

    struct Abandoned {
        std::unique_ptr<FrameRing> ring;
        std::unique_ptr<ReaderThread> reader;  // goes first
    };
    std::mutex spareMutex_;
    std::vector<Abandoned> abandoned_;
    // Rings kept for the ranges to come, emptied as they are taken: a ring of seconds of
    // sound is a large block of fresh memory to fault in and fill with zeroes.
    std::vector<std::unique_ptr<FrameRing>> spareRings_;
};

}  // namespace engine
