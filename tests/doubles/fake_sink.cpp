#include "doubles/fake_sink.h"

#include <algorithm>

namespace doubles {

using cdaudio::SampleRate;
using engine::Frames;

FakeSink::FakeSink(FakeSinks& owner, const cdaudio::PlaybackClock& clock,
                   engine::FrameSource& source, engine::SinkListener& listener, QByteArray deviceId,
                   QString deviceName, Frames latency, CountQuirks quirks)
    : owner_(owner),
      clock_(clock),
      source_(source),
      listener_(listener),
      deviceId_(std::move(deviceId)),
      deviceName_(std::move(deviceName)),
      latency_(latency.count()),
      quirks_(quirks),
      openedUs_(clock.nowUs()),
      lastUs_(clock.nowUs()) {
    owner_.live_.push_back(this);
    anchors_.emplace_back(0, clock.nowUs());
    // A server asks for its first frames at once.
    pump();
}

FakeSink::~FakeSink() {
    owner_.lastSamples_ = samples_;
    if (owner_.keepClosed_) {
        settle();
        owner_.closed_.push_back({samples_, Frames(processed_)});
    }
    std::erase(owner_.live_, this);
}

void FakeSink::settle() const {
    const std::int64_t now = clock_.nowUs();
    const std::int64_t elapsed = now - lastUs_;
    lastUs_ = now;
    if (!playing() || elapsed <= 0) return;
    const std::int64_t owed = elapsed * SampleRate + residue_;
    const std::int64_t frames = owed / 1000000;
    residue_ = owed % 1000000;
    processed_ += std::min(frames, pulled_ - processed_);
}

void FakeSink::pump() {
    settle();
    if (held_ || failure_.failed()) return;
    // A quarter of the latency at a time, once that much is free.
    const std::int64_t request = std::max<std::int64_t>(latency_ / 4, 1);
    const std::int64_t free = latency_ - (pulled_ - processed_);
    if (free < request) return;
    const std::size_t at = samples_.size();
    samples_.resize(at + std::size_t(free) * 2);
    source_.render(samples_.data() + at, Frames(free));
    pulled_ += free;
    ++pulls_;
}

Frames FakeSink::heard() const {
    settle();
    std::int64_t count = processed_;
    if (quirks_.overCountMs > 0 && clock_.nowUs() - openedUs_ < quirks_.overCountMs * 1000)
        count = pulled_;
    if (quirks_.step > 0) count -= count % quirks_.step;
    return Frames(count);
}

void FakeSink::hold(bool held) {
    settle();
    if (held_ == held) return;
    held_ = held;
    if (held) {
        heldSinceUs_ = clock_.nowUs();
        return;
    }
    heldUs_ += clock_.nowUs() - heldSinceUs_;
    anchors_.emplace_back(processed_, clock_.nowUs());
    pump();
}

void FakeSink::stand(bool on, bool tell) {
    settle();
    if (standing_ == on) return;
    standing_ = on;
    if (on) {
        if (tell) listener_.sinkEvent({engine::SinkEvent::Kind::Suspended, {}});
        return;
    }
    processed_ = std::min(pulled_, processed_ + quirks_.blockAtOnce);
    anchors_.emplace_back(processed_, clock_.nowUs());
    if (tell) listener_.sinkEvent({engine::SinkEvent::Kind::Resumed, {}});
}

void FakeSink::end(engine::SinkEvent::Kind kind, const QString& text) {
    settle();
    failure_ = base::Failure::of(kind == engine::SinkEvent::Kind::DeviceGone
                                     ? base::Failure::Kind::DeviceGone
                                     : base::Failure::Kind::Other,
                                 text);
    // As the sound server's sink: the event names the output, the failure says why.
    listener_.sinkEvent({kind, deviceName_});
}

void FakeSink::tell(engine::SinkEvent event) {
    event.text = deviceName_;
    listener_.sinkEvent(event);
}

std::int64_t FakeSink::heardAtUs(std::int64_t frame) const {
    std::pair<std::int64_t, std::int64_t> anchor{0, 0};
    for (const auto& a : anchors_) {
        if (a.first <= frame) anchor = a;
    }
    return anchor.second + (frame - anchor.first) * 1000000 / SampleRate;
}

std::int64_t FakeSink::heldMs() const {
    const std::int64_t open = held_ ? clock_.nowUs() - heldSinceUs_ : 0;
    return (heldUs_ + open) / 1000;
}

void FakeSinks::addDevice(const QByteArray& id, const QString& name) {
    devices_.emplace_back(id, name);
}

void FakeSinks::removeDevice(const QByteArray& id) {
    for (auto it = devices_.begin(); it != devices_.end(); ++it) {
        if (it->first != id) continue;
        const std::vector<FakeSink*> live = live_;
        for (FakeSink* sink : live) {
            if (sink->deviceId() == id)
                sink->end(
                    engine::SinkEvent::Kind::DeviceGone,
                    QStringLiteral("La salida de sonido «%1» ha desaparecido.").arg(it->second));
        }
        devices_.erase(it);
        return;
    }
}

std::unique_ptr<engine::SoundSink> FakeSinks::open(const QByteArray& deviceId,
                                                   engine::FrameSource& source,
                                                   engine::SinkListener& listener, Frames latency,
                                                   base::Failure* failure) {
    const auto device = deviceId.isEmpty()
                            ? devices_.begin()
                            : std::find_if(devices_.begin(), devices_.end(),
                                           [&](const auto& d) { return d.first == deviceId; });
    if (device == devices_.end()) {
        if (failure != nullptr) {
            *failure = deviceId.isEmpty()
                           ? base::Failure::of(base::Failure::Kind::Unsupported,
                                               QStringLiteral("No hay salida de sonido."))
                           : base::Failure::of(base::Failure::Kind::NotFound, {});
        }
        return nullptr;
    }
    opens_.push_back(device->first);
    return std::make_unique<FakeSink>(*this, clock_, source, listener, device->first,
                                      device->second, latency, quirks_);
}

void FakeSinks::pump() {
    const std::vector<FakeSink*> live = live_;
    for (FakeSink* sink : live) sink->pump();
}

}  // namespace doubles
