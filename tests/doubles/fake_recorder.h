#pragma once
// A sound input for tests: it hands out the samples of a script, a chunk at each drain()
// (as a real input delivers what arrived since the last look), and then either goes
// quiet or fails as an input that was unplugged.

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/sound_input.h"

namespace doubles {

struct RecorderScript {
    std::vector<float> samples;  // interleaved stereo
    std::int64_t chunkFrames = cdaudio::RecordRate;
    // Reported once every sample is out; none: the input just goes quiet.
    base::Failure failureAtEnd;
    // Recorders open now, and opened so far.
    int open = 0;
    int opened = 0;
};

class FakeRecorder : public cdaudio::SoundRecorder {
  public:
    explicit FakeRecorder(std::shared_ptr<RecorderScript> script);
    ~FakeRecorder() override;
    FakeRecorder(const FakeRecorder&) = delete;
    FakeRecorder& operator=(const FakeRecorder&) = delete;

    void drain(std::vector<float>& out) override;
    base::Failure failure() const override;
    QString inputName() const override { return QStringLiteral("Entrada de prueba"); }

  private:
    std::shared_ptr<RecorderScript> script_;
    std::size_t next_ = 0;
};

// 16-bit samples as the input hands them out, -1..1.
std::vector<float> toFloat(const std::vector<std::int16_t>& samples);

}  // namespace doubles
