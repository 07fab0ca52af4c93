#pragma once
// A tone output that plays nothing: it pulls the frames a real output would pull, when
// told to, and says whether it was started and stopped.

#include <vector>

#include "backends/tone_output.h"

namespace doubles {

class FakeToneOutput : public cdaudio::ToneOutput {
  public:
    struct Log {
        int starts = 0;
        int stops = 0;
        bool playing = false;
        std::vector<std::int16_t> frames;  // what pull() took
    };
    explicit FakeToneOutput(Log& log, bool opens = true) : log_(log), opens_(opens) {}
    ~FakeToneOutput() override { log_.playing = false; }

    bool start(Fill fill, QString* error) override {
        if (!opens_) {
            *error = QStringLiteral("No hay ninguna salida de sonido.");
            return false;
        }
        ++log_.starts;
        log_.playing = true;
        fill_ = std::move(fill);
        return true;
    }
    void stop() override {
        if (log_.playing) ++log_.stops;
        log_.playing = false;
        fill_ = nullptr;
    }
    bool playing() const override { return log_.playing; }
    std::int64_t framesWritten() const override {
        return static_cast<std::int64_t>(log_.frames.size() / 2);
    }

    // What the output would take next: count frames.
    void pull(std::size_t count) {
        if (!fill_) return;
        const std::size_t at = log_.frames.size();
        log_.frames.resize(at + 2 * count);
        fill_(log_.frames.data() + at, count);
    }

  private:
    Log& log_;
    bool opens_;
    Fill fill_;
};

}  // namespace doubles
