/*
 * Simulates sound streams whose progress is worked out on demand: nothing runs between calls, and
 * settle() turns the clock time gone by into processed frames. Whatever changes whether a stream
 * plays settles first, so the time before the change counts under the old state. Each start after
 * a break leaves an anchor, from which heardAtUs() dates frames. FakeOutputs keeps the devices and
 * bare pointers to the live streams.
 */
#include "doubles/fake_pcm_output.h"

#include <algorithm>

#include "cdaudio/disc_source.h"

namespace doubles {

using cdaudio::SampleRate;

FakePcmOutput::FakePcmOutput(FakeOutputs& owner, const cdaudio::PlaybackClock& clock,
                             QByteArray deviceId, QString deviceName, std::int64_t bufferFrames)
    : owner_(owner),
      clock_(clock),
      deviceId_(std::move(deviceId)),
      deviceName_(std::move(deviceName)),
      bufferFrames_(bufferFrames),
      lastUs_(clock.nowUs()) {
    // The stream enters the owner's list here and leaves it in the destructor, so the owner must
    // outlive it.
    owner_.live_.push_back(this);
}

FakePcmOutput::~FakePcmOutput() {
    std::erase(owner_.live_, this);
}

void FakePcmOutput::settle() const {
    const std::int64_t now = clock_.nowUs();
    const std::int64_t elapsed = now - lastUs_;
    // Moved on even while the output stands still, so that time is not played out later.
    lastUs_ = now;
    if (!playing() || elapsed <= 0) {
        if (!playing()) wasPlaying_ = false;
        return;
    }
    // The remainder is carried over, so many short steps play as much as a long one. At 44100
    // frames a second, 10 µs owe 441000, less than one frame; the third such step reaches 1323000
    // and plays one.
    const std::int64_t owed = elapsed * SampleRate + residue_;
    const std::int64_t frames = owed / 1000000;
    residue_ = owed % 1000000;
    const std::int64_t played = std::min(frames, written_ - processed_);
    processed_ += played;
    // Run dry: it plays on when frames come, from then.
    if (played < frames) {
        residue_ = 0;
        wasPlaying_ = false;
    }
}

std::int64_t FakePcmOutput::framesFree() const {
    settle();
    return stopped_ || !error_.isEmpty() ? 0 : bufferFrames_ - (written_ - processed_);
}

std::int64_t FakePcmOutput::write(const std::int16_t* samples, std::int64_t frames) {
    const std::int64_t taken = std::min(frames, framesFree());
    if (taken <= 0) return 0;
    // Only frames that reach an empty buffer after a break start a new stretch; others follow on
    // from those still waiting.
    if (!wasPlaying_ && written_ == processed_) {
        anchors_.emplace_back(written_, clock_.nowUs());
        wasPlaying_ = playing();
    }
    samples_.insert(samples_.end(), samples, samples + taken * 2);
    written_ += taken;
    return taken;
}

std::int64_t FakePcmOutput::processedFrames() const {
    settle();
    return processed_;
}

cdaudio::PcmOutput::State FakePcmOutput::state() const {
    if (stopped_ || !error_.isEmpty()) return State::Failed;
    return suspended_ ? State::Suspended : State::Running;
}

void FakePcmOutput::suspend() {
    settle();
    // A repeated suspend keeps the first start time, so suspendedMs() counts the whole pause.
    if (suspended_) return;
    suspended_ = true;
    suspendedSinceUs_ = clock_.nowUs();
}

void FakePcmOutput::resume() {
    settle();
    if (!suspended_) return;
    suspended_ = false;
    suspendedUs_ += clock_.nowUs() - suspendedSinceUs_;
    // processed_ is the next frame to be heard, and from now on.
    anchors_.emplace_back(processed_, clock_.nowUs());
}

void FakePcmOutput::stop() {
    settle();
    stopped_ = true;
}

void FakePcmOutput::stand(bool on) {
    settle();
    if (standing_ == on) return;
    standing_ = on;
    if (!on) anchors_.emplace_back(processed_, clock_.nowUs());
}

void FakePcmOutput::fail(const QString& error) {
    settle();
    error_ = error;
}

std::int64_t FakePcmOutput::heardAtUs(std::int64_t frame) const {
    settle();
    std::pair<std::int64_t, std::int64_t> anchor{0, 0};
    // Anchors are added in frame order, so the last one not past the frame counts, also when two
    // share a frame. From an anchor of frame 44100 at 2000000 µs, frame 66150 is heard at 2500000
    // µs.
    for (const auto& a : anchors_) {
        if (a.first <= frame) anchor = a;
    }
    return anchor.second + (frame - anchor.first) * 1000000 / SampleRate;
}

std::int64_t FakePcmOutput::suspendedMs() const {
    const std::int64_t open = suspended_ ? clock_.nowUs() - suspendedSinceUs_ : 0;
    return (suspendedUs_ + open) / 1000;
}

void FakeOutputs::addDevice(const QByteArray& id, const QString& name) {
    devices_.emplace_back(id, name);
}

void FakeOutputs::removeDevice(const QByteArray& id) {
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
        if (it->first != id) continue;
        for (FakePcmOutput* output : live_) {
            if (output->deviceId() == id) {
                output->fail(
                    QStringLiteral("La salida de sonido «%1» ha desaparecido.").arg(it->second));
            }
        }
        // Erased only after the loop, which still needs the name for the error text.
        devices_.erase(it);
        return;
    }
}

std::unique_ptr<cdaudio::PcmOutput> FakeOutputs::open(const QByteArray& deviceId,
                                                      std::int64_t bufferFrames, QString* failure) {
    // An empty id takes the first device. With no devices that is end() too, and fails with a
    // message, while an unknown id leaves an empty one.
    const auto device = deviceId.isEmpty()
                            ? devices_.begin()
                            : std::find_if(devices_.begin(), devices_.end(),
                                           [&](const auto& d) { return d.first == deviceId; });
    if (device == devices_.end()) {
        if (failure != nullptr) {
            *failure = deviceId.isEmpty() ? QStringLiteral("No hay salida de sonido.") : QString();
        }
        return nullptr;
    }
    opens_.push_back(device->first);
    return std::make_unique<FakePcmOutput>(*this, clock_, device->first, device->second,
                                           bufferFrames);
}

}  // namespace doubles
