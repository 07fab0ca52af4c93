#include "doubles/fake_recorder.h"

#include <algorithm>

namespace doubles {

FakeRecorder::FakeRecorder(std::shared_ptr<RecorderScript> script) : script_(std::move(script)) {
    ++script_->open;
    ++script_->opened;
}

FakeRecorder::~FakeRecorder() {
    --script_->open;
}

void FakeRecorder::drain(std::vector<float>& out) {
    const std::size_t end = std::min(script_->samples.size(),
                                     next_ + static_cast<std::size_t>(2 * script_->chunkFrames));
    out.insert(out.end(), script_->samples.begin() + static_cast<std::ptrdiff_t>(next_),
               script_->samples.begin() + static_cast<std::ptrdiff_t>(end));
    next_ = end;
}

base::Failure FakeRecorder::failure() const {
    return next_ >= script_->samples.size() ? script_->failureAtEnd : base::Failure::none();
}

std::vector<float> toFloat(const std::vector<std::int16_t>& samples) {
    std::vector<float> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32768.0F; });
    return out;
}

}  // namespace doubles
