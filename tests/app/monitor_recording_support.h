#pragma once
// What the PulseAudio null sink of scripts/pulse-null-sink.sh plays, recorded from its
// monitor with parec into a file: the sound exactly as the program sent it out.

#include <QProcess>
#include <QString>
#include <cstdint>
#include <vector>

namespace tape {

inline constexpr char NullSink[] = "grabeta_null";

// Why no recording can be made here (no server answering, no null sink, no parec);
// empty when one can.
QString monitorUnavailableReason();

class MonitorRecording {
  public:
    explicit MonitorRecording(QString path);
    ~MonitorRecording();
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    // Starts parec and waits until the monitor has delivered its first bytes.
    bool start();
    // Records on for a moment, so that the end of the last sound is in, then stops parec
    // and returns the interleaved stereo samples.
    std::vector<std::int16_t> stop(int tailMs = 400);

  private:
    QString path_;
    QProcess parec_;
};

}  // namespace tape
