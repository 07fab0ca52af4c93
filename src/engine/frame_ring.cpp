#include "engine/frame_ring.h"

#include <algorithm>
#include <thread>

namespace engine {

FrameRing::FrameRing(std::size_t capacityFrames)
    : capacity_(std::max<std::size_t>(capacityFrames, 1)), samples_(capacity_ * 2) {}

bool FrameRing::write(const std::int16_t* samples, std::size_t frames) {
    std::unique_lock lock(mutex_);
    const std::size_t refill = std::max<std::size_t>(capacity_ / RefillDivisor, 1);
    while (frames > 0) {
        if (size_ == capacity_) {
            roomWanted_ = std::min(frames, refill);
            spaceFreed_.wait(lock,
                             [this] { return cancelled_ || capacity_ - size_ >= roomWanted_; });
            roomWanted_ = 0;
        }
        if (cancelled_) return false;
        const std::size_t tail = (head_ + size_) % capacity_;
        const std::size_t n = std::min({frames, capacity_ - size_, capacity_ - tail});
        std::copy_n(samples, n * 2, samples_.begin() + static_cast<std::ptrdiff_t>(tail * 2));
        size_ += n;
        samples += n * 2;
        frames -= n;
        framesQueued_.notify_all();
    }
    return true;
}

void FrameRing::finish() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    framesQueued_.notify_all();
}

void FrameRing::fail(const QString& error) {
    std::lock_guard lock(mutex_);
    ended_ = true;
    failed_ = true;
    error_ = error;
    framesQueued_.notify_all();
}

std::size_t FrameRing::read(std::int16_t* samples, std::size_t maxFrames) {
    std::size_t done = 0;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        while (done < maxFrames && size_ > 0) {
            const std::size_t n = std::min({maxFrames - done, size_, capacity_ - head_});
            std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(head_ * 2), n * 2,
                        samples + done * 2);
            head_ = (head_ + n) % capacity_;
            size_ -= n;
            done += n;
        }
        wake = done > 0 && roomWanted_ > 0 && capacity_ - size_ >= roomWanted_;
    }
    if (wake) spaceFreed_.notify_one();
    return done;
}

std::size_t FrameRing::readWaiting(std::int16_t* samples, std::size_t maxFrames) {
    {
        std::unique_lock lock(mutex_);
        framesQueued_.wait(lock, [this] { return size_ > 0 || ended_ || cancelled_; });
    }
    return read(samples, maxFrames);
}

bool FrameRing::waitFor(std::size_t frames, std::chrono::milliseconds timeout) {
    // Looked at every millisecond rather than waited for on the condition: a timed wait
    // goes through pthread_cond_clockwait, which ThreadSanitizer (GCC 12's) does not know,
    // so it would take the mutex for not held once the wait is over. The wait is short, on
    // a thread that has nothing else to do meanwhile.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (size_ >= std::min(frames, capacity_) || ended_ || cancelled_) return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::size_t FrameRing::available() const {
    std::lock_guard lock(mutex_);
    return size_;
}

bool FrameRing::drained() const {
    std::lock_guard lock(mutex_);
    return ended_ && size_ == 0;
}

bool FrameRing::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

QString FrameRing::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool FrameRing::waitingForRoom() const {
    std::lock_guard lock(mutex_);
    // Woken for the room it wanted, it is about to write, not waiting.
    return roomWanted_ > 0 && capacity_ - size_ < roomWanted_;
}

void FrameRing::reset() {
    std::lock_guard lock(mutex_);
    head_ = 0;
    size_ = 0;
    ended_ = false;
    failed_ = false;
    cancelled_ = false;
    roomWanted_ = 0;
    error_.clear();
}

void FrameRing::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    spaceFreed_.notify_all();
    framesQueued_.notify_all();
}

}  // namespace engine
