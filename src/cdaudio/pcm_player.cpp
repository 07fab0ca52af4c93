#include "cdaudio/pcm_player.h"

namespace cdaudio {

NoSoundPlayer::NoSoundPlayer(QString cause, QObject* parent)
    : PcmPlayer(parent), cause_(std::move(cause)) {}

void NoSoundPlayer::start(DiscSource& /*source*/, Frames /*firstFrame*/, Frames /*endFrame*/,
                          double /*gainDb*/) {
    const std::uint64_t play = ++play_;
    playing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, play] {
            if (play != play_ || !playing_) return;
            playing_ = false;
            emit finished(false, cause_);
        },
        Qt::QueuedConnection);
}

void NoSoundPlayer::stop() {
    ++play_;
    playing_ = false;
}

}  // namespace cdaudio
