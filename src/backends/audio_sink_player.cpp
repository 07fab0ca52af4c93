#include "backends/audio_sink_player.h"

#include <QAudioSink>
#include <QMediaDevices>

namespace cdaudio {

namespace {

constexpr int BytesPerFrame = 4;

QString sinkFailure(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("No se puede abrir la salida de sonido.");
        case QAudio::FatalError:
            return QStringLiteral("La salida de sonido no está disponible.");
        default:
            return QStringLiteral("La salida de sonido ha fallado.");
    }
}

QString noSoundServer() {
    return QStringLiteral("No hay salida de sonido: no se encuentra ningún servidor de sonido.");
}

QAudioDevice outputById(const QByteArray& id) {
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
        if (device.id() == id) return device;
    }
    return {};
}

class AudioSinkOutput : public PcmOutput {
  public:
    AudioSinkOutput(const QAudioDevice& device, std::int64_t bufferFrames)
        : device_(device),
          sink_(std::make_unique<QAudioSink>(device, AudioSinkPlayer::cdFormat())) {
        sink_->setBufferSize(bufferFrames * BytesPerFrame);
        input_ = sink_->start();
        // A device that leaves the list takes the stream with it, or the sound server
        // moves the stream elsewhere: either way the tape no longer gets it.
        QObject::connect(&devices_, &QMediaDevices::audioOutputsChanged, &devices_, [this] {
            if (outputById(device_.id()).isNull()) vanished_ = true;
        });
    }
    ~AudioSinkOutput() override { AudioSinkOutput::stop(); }

    std::int64_t framesFree() const override {
        return input_ != nullptr ? sink_->bytesFree() / BytesPerFrame : 0;
    }
    std::int64_t write(const std::int16_t* samples, std::int64_t frames) override {
        if (input_ == nullptr) return 0;
        const qint64 written =
            input_->write(reinterpret_cast<const char*>(samples), frames * BytesPerFrame);
        return written > 0 ? written / BytesPerFrame : 0;
    }
    std::int64_t processedFrames() const override {
        // The sink counts whole microseconds, rounded down: rounded up again, the count
        // is the very frame it has reached.
        return sink_ != nullptr ? (sink_->processedUSecs() * SampleRate + 999999) / 1000000 : 0;
    }
    State state() const override {
        if (input_ == nullptr || vanished_) return State::Failed;
        const QAudio::Error error = sink_->error();
        if (error != QAudio::NoError && error != QAudio::UnderrunError) return State::Failed;
        return sink_->state() == QAudio::SuspendedState ? State::Suspended : State::Running;
    }
    QString error() const override {
        if (vanished_) {
            return QStringLiteral("La salida de sonido «%1» ha desaparecido.")
                .arg(device_.description());
        }
        if (sink_ == nullptr) return sinkFailure(QAudio::FatalError);
        if (input_ == nullptr || sink_->error() != QAudio::NoError) {
            return sink_->error() == QAudio::UnderrunError ? QString()
                                                           : sinkFailure(sink_->error());
        }
        return {};
    }
    void suspend() override {
        if (sink_ != nullptr) sink_->suspend();
    }
    void resume() override {
        if (sink_ != nullptr) sink_->resume();
    }
    void stop() override {
        input_ = nullptr;
        // Taking down a sink runs pending events, which may call back: let them find it
        // gone already.
        std::unique_ptr<QAudioSink> sink = std::move(sink_);
        if (sink != nullptr) sink->stop();
        sink.reset();
    }
    QByteArray deviceId() const override { return device_.id(); }
    QString deviceName() const override { return device_.description(); }

  private:
    QAudioDevice device_;
    QMediaDevices devices_;
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* input_ = nullptr;  // owned by sink_
    bool vanished_ = false;
};

class AudioSinkOpener : public PcmOutputOpener {
  public:
    std::unique_ptr<PcmOutput> open(const QByteArray& deviceId, std::int64_t bufferFrames,
                                    QString* failure) override {
        const QAudioDevice device =
            deviceId.isEmpty() ? QMediaDevices::defaultAudioOutput() : outputById(deviceId);
        if (device.isNull()) {
            // A device asked for by id that is not there: the player names it.
            if (failure != nullptr) *failure = deviceId.isEmpty() ? noSoundServer() : QString();
            return nullptr;
        }
        auto output = std::make_unique<AudioSinkOutput>(device, bufferFrames);
        if (output->state() == PcmOutput::State::Failed) {
            if (failure != nullptr) *failure = output->error();
            return nullptr;
        }
        return output;
    }
};

}  // namespace

std::unique_ptr<PcmOutputOpener> audioSinkOpener() {
    return std::make_unique<AudioSinkOpener>();
}

AudioSinkPlayer::AudioSinkPlayer(QAudioDevice output, QObject* parent)
    : StreamPlayer(audioSinkOpener(), std::make_unique<SteadyPlaybackClock>(), parent) {
    const QAudioDevice chosen = std::move(output);
    if (!chosen.isNull()) setOutputDevice(chosen);
}

void AudioSinkPlayer::setOutputDevice(const QAudioDevice& device) {
    setOutputDeviceId(device.isNull() ? QByteArray() : device.id());
}

QAudioFormat AudioSinkPlayer::cdFormat() {
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    return format;
}

}  // namespace cdaudio
