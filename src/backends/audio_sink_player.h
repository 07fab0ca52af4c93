#pragma once
// The player that sends a disc's audio to the machine's sound output: the stream player
// over Qt Multimedia's QAudioSink, one sound stream for a whole run of plays.

#include <QAudioDevice>
#include <QAudioFormat>

#include "backends/stream_player.h"

namespace cdaudio {

class AudioSinkPlayer : public StreamPlayer {
    Q_OBJECT
  public:
    // A null output means the machine's default output as it is when the stream opens.
    explicit AudioSinkPlayer(QAudioDevice output = QAudioDevice(), QObject* parent = nullptr);

    // The output the next stream opens on (a null device: the default); a running
    // recording stays where it is.
    void setOutputDevice(const QAudioDevice& device);

    // 44 100 Hz, 16-bit, stereo: the disc's own format, so nothing converts it.
    static QAudioFormat cdFormat();
};

// Streams through QAudioSink in push mode; a device that leaves the system's list of
// outputs fails its stream.
std::unique_ptr<PcmOutputOpener> audioSinkOpener();

}  // namespace cdaudio
