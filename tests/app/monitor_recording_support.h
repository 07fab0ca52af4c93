#pragma once
// What the PulseAudio null sink of scripts/pulse-null-sink.sh plays, recorded from its
// monitor with parec into a file: the sound exactly as the program sent it out.

#include <QProcess>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace tape {

inline constexpr char NullSink[] = "grabeta_null";

// Why no recording can be made here (no server answering, no null sink, no parec);
// empty when one can.
QString monitorUnavailableReason();

class MonitorRecording {
  public:
    explicit MonitorRecording(QString path);
    // Records the monitor of another sink than NullSink.
    MonitorRecording(QString path, const QString& sink);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // Starts parec and waits until the monitor has delivered its first bytes.
    bool start();
    // Records on for a moment, so that the end of the last sound is in, then stops parec
    // and returns the interleaved stereo samples.
    std::vector<std::int16_t> stop(int tailMs = 400);

    // The wall clock of the recording: with this called before start(), a thread of its
    // own (nothing the window's thread does holds it) notes every few milliseconds how
    // many frames parec has delivered so far. parec delivers in blocks of its 20 ms
    // latency, each a moment after the sink played it; two instants read alike are
    // within a block of each other.
    void timeArrivals() { timed_ = true; }
    using Instant = std::chrono::steady_clock::time_point;
    // When the frame had arrived (its sample taken after it); nullopt if it never did.
    std::optional<Instant> arrivalOf(std::int64_t frame) const;
    // Frames that had arrived by the instant.
    std::int64_t arrivedBy(Instant instant) const;

  private:
    void sampleArrivals();

    QString path_;
    QString source_;
    QProcess parec_;
    bool timed_ = false;
    std::atomic<bool> sampling_{false};
    std::thread sampler_;
    mutable std::mutex arrivalsMutex_;
    std::vector<std::pair<Instant, std::int64_t>> arrivals_;  // (when, frames so far)
};

}  // namespace tape
