#pragma once
// The level picture as a live meter: while a recording runs (paused too) or the reference
// tone sounds, it shows the peak of each channel of what the output plays, with a mark
// that holds each channel's highest peak for a moment and then falls back. It polls the
// player only while it shows; at rest the box shows its own picture, as drawn, and the
// poll is stopped. Its accessible description tells the levels in dBFS.

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "cdaudio/pcm_player.h"

namespace windows {

class PictureWidget;

class LevelMeter : public QObject {
    Q_OBJECT
  public:
    static constexpr int PollMs = 40;
    // Each reading covers a little more than the time between two, so no peak falls
    // between them.
    static constexpr std::chrono::milliseconds Span{60};
    static constexpr std::int64_t HoldMs = 1500;
    // How fast a bar and a mark fall.
    static constexpr double FallDbPerSecond = 24.0;
    // The bottom of the scale.
    static constexpr double FloorDb = -60.0;

    struct Sources {
        // Whether the meter shows now: a recording, paused or not, or the tone.
        std::function<bool()> wanted;
        // The peaks of what the output played lately; nothing where it cannot tell (the
        // meter then rests).
        std::function<std::optional<cdaudio::OutputPeaks>()> peaks;
    };

    // nowMs: a monotonic clock in milliseconds (the system's by default).
    LevelMeter(PictureWidget& box, Sources sources, std::function<std::int64_t()> nowMs = {});

    // Looks whether the meter is wanted now, and polls while it is.
    void wake();
    // One reading, as the poll takes it.
    void poll();
    bool polling() const { return timer_.isActive(); }

    // The accessible text of a reading: "Izquierdo −12,3 dBFS, derecho −11,8 dBFS".
    static QString describe(const cdaudio::OutputPeaks& peaks);
    // How many of a row's 27 segments a level lights.
    static int segmentsLit(double db);

  private:
    struct Channel {
        double levelDb = FloorDb;
        double heldDb = FloorDb;
        std::int64_t heldAtMs = 0;
    };
    void rest();
    void draw();

    PictureWidget& box_;
    Sources sources_;
    std::function<std::int64_t()> nowMs_;
    QTimer timer_;
    QString picture_;  // the box's own picture, shown at rest
    QPixmap ground_;   // and as drawn for the box, under the segments
    std::array<Channel, 2> channels_{};
    std::int64_t lastMs_ = 0;
    bool showing_ = false;
};

}  // namespace windows
