#include "backends/tone_output.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include "cdaudio/disc_source.h"

namespace cdaudio {

namespace {

constexpr int BytesPerFrame = 4;

// The sink reads from here: every read is filled afresh, so the signal never ends.
class FillDevice : public QIODevice {
  public:
    explicit FillDevice(ToneOutput::Fill fill) : fill_(std::move(fill)) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }
    std::int64_t frames() const { return frames_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 frames = maxSize / BytesPerFrame;
        // The buffer of a QIODevice read holds 16-bit samples at an even address.
        fill_(reinterpret_cast<std::int16_t*>(data), static_cast<std::size_t>(frames));
        frames_ += frames;
        return frames * BytesPerFrame;
    }
    qint64 writeData(const char* /*data*/, qint64 /*size*/) override { return -1; }

  private:
    ToneOutput::Fill fill_;
    std::int64_t frames_ = 0;
};

}  // namespace

struct ToneOutput::Impl {
    std::unique_ptr<FillDevice> source;
    std::unique_ptr<QAudioSink> sink;
};

ToneOutput::ToneOutput() : impl_(std::make_unique<Impl>()) {}

ToneOutput::~ToneOutput() {
    // Not through the virtual: a derived output has gone by now.
    if (impl_->sink) impl_->sink->stop();
}

bool ToneOutput::start(Fill fill, QString* error) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        *error = QStringLiteral("No hay ninguna salida de sonido.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(SampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    format.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    impl_->source = std::make_unique<FillDevice>(std::move(fill));
    impl_->source->open(QIODevice::ReadOnly);
    impl_->sink = std::make_unique<QAudioSink>(device, format);
    impl_->sink->start(impl_->source.get());
    if (impl_->sink->error() != QAudio::NoError) {
        *error =
            QStringLiteral("No se puede abrir la salida de sonido %1.").arg(device.description());
        stop();
        return false;
    }
    return true;
}

void ToneOutput::stop() {
    if (impl_->sink) impl_->sink->stop();
    impl_->sink.reset();
    impl_->source.reset();
}

bool ToneOutput::playing() const {
    return impl_->sink != nullptr;
}

std::int64_t ToneOutput::framesWritten() const {
    return impl_->source ? impl_->source->frames() : 0;
}

}  // namespace cdaudio
