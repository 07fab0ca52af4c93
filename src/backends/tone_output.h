#pragma once
// A small output of its own for a steady signal such as a reference tone: 16-bit stereo
// at 44 100 Hz on the default sound output, pulled from a fill function as the output
// asks for more, until stopped. It is not the player: nothing else plays through it.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace cdaudio {

class ToneOutput {
  public:
    // Writes count interleaved stereo frames; called on the thread that started it.
    using Fill = std::function<void(std::int16_t* frames, std::size_t count)>;

    ToneOutput();
    virtual ~ToneOutput();  // stops
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    // false, with the reason in error (Spanish, for the user), when no output opens.
    virtual bool start(Fill fill, QString* error);
    virtual void stop();
    virtual bool playing() const;
    // Frames handed to the output so far.
    virtual std::int64_t framesWritten() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cdaudio
