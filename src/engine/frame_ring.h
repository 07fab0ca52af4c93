#pragma once
// A bounded queue of stereo frames between the thread that reads the disc and the
// renderer, on whatever thread pulls its frames. The reader blocks while the ring is
// full; the renderer never blocks, unless it asks to (a file written as fast as the disc
// reads). The reader also tells how the stream ended: complete, or cut
// short by a failed read (with the text for the user).
//
// A full ring wakes its reader only once a good part of it is free again (RefillDivisor),
// so that a reader far ahead of the output reads in bursts instead of being woken for
// every few milliseconds of sound taken.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine {

class FrameRing {
  public:
    // A reader blocked on a full ring goes on once at least 1/RefillDivisor of it is free.
    static constexpr std::size_t RefillDivisor = 4;

    explicit FrameRing(std::size_t capacityFrames);

    // Reader side. Blocks until every frame is queued; false when cancel() came first
    // (the frames may then be partly queued).
    bool write(const std::int16_t* samples, std::size_t frames);
    // No more frames will come.
    void finish();
    // No more frames will come, because of error.
    void fail(const QString& error);

    // Consumer side; never blocks. Copies up to maxFrames frames out and returns how many.
    std::size_t read(std::int16_t* samples, std::size_t maxFrames);
    // For a consumer that has nothing else to do (a file being written as fast as the disc
    // reads): waits until frames are queued or the reader has ended, then reads as read()
    // does. 0 only once the ring is drained or cancelled.
    std::size_t readWaiting(std::int16_t* samples, std::size_t maxFrames);
    // Waits until frames are queued (or the ring's capacity), the reader has ended or the
    // ring is cancelled, for at most timeout; whether it came to that.
    bool waitFor(std::size_t frames, std::chrono::milliseconds timeout);
    std::size_t available() const;
    // The reader has ended and every frame it queued has been read.
    bool drained() const;
    bool failed() const;
    QString error() const;
    // Makes a blocked write() and every later one return false at once.
    void cancel();
    // A write() is blocked for want of room: the reader can do no more until frames are
    // read out.
    bool waitingForRoom() const;
    // Empties the ring and forgets how its last stream ended or was cancelled, for another
    // stream of frames. Only once no reader writes into it any more.
    void reset();

    std::size_t capacity() const { return capacity_; }

  private:
    const std::size_t capacity_;
    std::vector<std::int16_t> samples_;  // capacity_ frames, two samples each
    std::size_t head_ = 0;               // frame index of the oldest queued frame
    std::size_t size_ = 0;               // frames queued
    bool ended_ = false;
    bool failed_ = false;
    bool cancelled_ = false;
    std::size_t roomWanted_ = 0;  // what a blocked write() waits for; 0 when none is
    QString error_;
    mutable std::mutex mutex_;
    std::condition_variable spaceFreed_;
    std::condition_variable framesQueued_;
};

}  // namespace engine
