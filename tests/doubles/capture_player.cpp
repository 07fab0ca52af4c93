#include "doubles/capture_player.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdlib>

namespace doubles {

using cdaudio::FramesPerSector;

CapturePlayer::CapturePlayer(Pace pace, QObject* parent)
    : PcmPlayer(parent), pace_(pace), sector_(FramesPerSector * 2) {}

void CapturePlayer::start(cdaudio::DiscSource& source, cdaudio::Frames firstFrame,
                          cdaudio::Frames endFrame, double gainDb) {
    tone_.reset();
    starts_.push_back(Range{firstFrame, endFrame});
    startGains_.push_back(gainDb);
    prepared_.reset();
    following_.reset();
    cued_.reset();
    source_ = &source;
    toc_ = source.tableOfContents();
    cachedSector_ = -1;
    next_ = firstFrame.count();
    end_ = std::max(firstFrame, endFrame).count();
    playing_ = true;
    paused_ = false;
    const int generation = ++generation_;
    if (pace_ == Pace::AtOnce) {
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_) playToEnd();
            },
            Qt::QueuedConnection);
    }
}

void CapturePlayer::pause() {
    ++pauses_;
    if (playing_) paused_ = true;
}

void CapturePlayer::resume() {
    ++resumes_;
    paused_ = false;
}

void CapturePlayer::prepare(cdaudio::DiscSource& /*source*/, cdaudio::Frames firstFrame,
                            cdaudio::Frames endFrame) {
    if (playing_) return;
    prepares_.push_back(Range{firstFrame, endFrame});
    prepared_ = prepares_.back();
}

void CapturePlayer::follow(cdaudio::DiscSource& /*source*/, cdaudio::Frames firstFrame,
                           cdaudio::Frames endFrame, cdaudio::Frames gapFrames, double gainDb) {
    if (playing_) following_ = Following{{firstFrame, endFrame}, gapFrames, gainDb};
}

void CapturePlayer::cue(cdaudio::DiscSource& /*source*/, cdaudio::Frames firstFrame,
                        cdaudio::Frames endFrame, cdaudio::Frames delayFrames, double gainDb) {
    if (!playing_) cued_ = Following{{firstFrame, endFrame}, delayFrames, gainDb};
}

QString CapturePlayer::startTone(double levelDbfs) {
    if (!toneFailure.isEmpty()) return toneFailure;
    if (playing_ || paused_) return QStringLiteral("El disco está sonando.");
    ++toneStarts_;
    tone_.emplace(cdaudio::ToneFrequencyHz, levelDbfs);
    return {};
}

void CapturePlayer::stopTone() {
    tone_.reset();
}

std::vector<std::int16_t> CapturePlayer::pullTone(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2);
    if (tone_) tone_->fill(out.data(), frames);
    tonePeaks_ = {};
    for (std::size_t f = 0; f < frames; ++f) {
        tonePeaks_.left = std::max(tonePeaks_.left, std::abs(out[2 * f]) / 32767.0);
        tonePeaks_.right = std::max(tonePeaks_.right, std::abs(out[2 * f + 1]) / 32767.0);
    }
    return out;
}

std::optional<cdaudio::OutputPeaks> CapturePlayer::heardPeaks(
    std::chrono::milliseconds /*span*/) const {
    return tone_ ? tonePeaks_ : cdaudio::OutputPeaks{};
}

void CapturePlayer::stop() {
    tone_.reset();
    prepared_.reset();
    following_.reset();
    cued_.reset();
    ++stops_;
    ++generation_;
    playing_ = false;
    paused_ = false;
}

std::int64_t CapturePlayer::playFrames(std::int64_t frames) {
    if (!playing_ || paused_) return 0;
    const std::int64_t count = std::min(frames, end_ - next_);
    for (std::int64_t i = 0; i < count; ++i) {
        QString error;
        if (!readFrame(next_, &error)) {
            finish(false, error);
            return i;
        }
        ++next_;
    }
    if (next_ == end_) finish(true, QString());
    return count;
}

std::int64_t CapturePlayer::playToEnd() {
    return playFrames(end_ - next_);
}

void CapturePlayer::fail(const QString& error) {
    if (playing_) finish(false, error);
}

bool CapturePlayer::readFrame(std::int64_t frame, QString* error) {
    // Frames count from address 0 of the device: the first 150 sectors are the pregap.
    const auto lba = static_cast<std::int32_t>(frame / FramesPerSector) - cdaudio::PregapSectors;
    const auto offset = static_cast<std::size_t>(frame % FramesPerSector) * 2;
    const auto audio = std::find_if(toc_.begin(), toc_.end(), [lba](const cdaudio::TrackInfo& t) {
        return t.audio && lba >= t.firstSector && lba < t.firstSector + t.sectorCount;
    });
    if (audio == toc_.end()) {
        samples_.insert(samples_.end(), {0, 0});
        return true;
    }
    if (lba != cachedSector_) {
        if (!source_->readSectors(lba, 1, sector_.data(), error)) return false;
        cachedSector_ = lba;
    }
    samples_.insert(samples_.end(), {sector_[offset], sector_[offset + 1]});
    return true;
}

cdaudio::PlayerState CapturePlayer::state() const {
    if (playing_) return paused_ ? cdaudio::PlayerState::Paused : cdaudio::PlayerState::Playing;
    return following_ || cued_ ? cdaudio::PlayerState::Unclaimed : cdaudio::PlayerState::Idle;
}

void CapturePlayer::finish(bool ok, const QString& error) {
    if (!ok) following_.reset();
    playing_ = false;
    paused_ = false;
    ++generation_;
    emit finished(ok, error);
}

}  // namespace doubles
