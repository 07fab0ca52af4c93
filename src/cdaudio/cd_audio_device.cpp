#include "cdaudio/cd_audio_device.h"

#include <algorithm>
#include <limits>

namespace cdaudio {

namespace {

// Divides, rounding to the nearest and a half to the even neighbour. Both are positive.
std::int64_t divideHalfEven(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    const std::int64_t twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
    return quotient;
}

constexpr std::int64_t SectorsPerMinute = std::int64_t{SectorsPerSecond} * 60;

QString noDiscText() {
    return QStringLiteral("No hay ningún disco en la unidad.");
}

}  // namespace

Frames millisecondsToFrame(std::int32_t ms) {
    if (ms <= 0) return Frames::zero();
    return Frames(divideHalfEven(std::int64_t{ms} * SampleRate, 1000));
}

std::int32_t sectorsToMilliseconds(std::int64_t sectors) {
    if (sectors <= 0) return 0;
    return static_cast<std::int32_t>(divideHalfEven(sectors * 1000, SectorsPerSecond));
}

std::int32_t sectorsToMsf(std::int64_t sectors) {
    if (sectors <= 0) return 0;
    const auto minutes =
        static_cast<std::int32_t>(std::min<std::int64_t>(sectors / SectorsPerMinute, 255));
    const auto seconds = static_cast<std::int32_t>(sectors / SectorsPerSecond % 60);
    const auto frames = static_cast<std::int32_t>(sectors % SectorsPerSecond);
    return minutes | (seconds << 8) | (frames << 16);
}

FrameRange playedFrames(std::int32_t fromMs, std::int32_t toMs, const std::vector<TrackInfo>& toc) {
    FrameRange range{millisecondsToFrame(fromMs), millisecondsToFrame(toMs)};
    for (const TrackInfo& t : toc) {
        const std::int64_t start = std::int64_t{t.firstSector} + PregapSectors;
        const std::int64_t end = start + t.sectorCount;
        const std::int32_t startMs = sectorsToMilliseconds(start);
        // The sum is what a song imported whole carries; the rounded end is a range
        // written from the table directly.
        if (fromMs == startMs) range.first = Frames(start * FramesPerSector);
        if (toMs == startMs + sectorsToMilliseconds(t.sectorCount) ||
            toMs == sectorsToMilliseconds(end)) {
            range.end = Frames(end * FramesPerSector);
        }
    }
    return range;
}

CdAudioDevice::CdAudioDevice(std::unique_ptr<DiscChanger> changer,
                             std::unique_ptr<PcmPlayer> player, QObject* parent)
    : CdDevice(parent), changer_(std::move(changer)), player_(std::move(player)) {
    connect(player_.get(), &PcmPlayer::finished, this, &CdAudioDevice::onPlayerFinished);
    connect(player_.get(), &PcmPlayer::unclaimedFailed, this, &CdAudioDevice::onUnclaimedFailed);
    connect(changer_.get(), &DiscChanger::changed, this, &CdAudioDevice::onDiscChanged);
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, &CdAudioDevice::prepareRange);
}

CdAudioDevice::~CdAudioDevice() {
    if (state_ != PlayState::Idle) player_->stop();
}

void CdAudioDevice::carryOut(Command command) {
    if (command == Command::Open) {
        open();
        return;
    }
    if (!open_) return;
    switch (command) {
        case Command::Open:
            break;
        case Command::Play:
            play();
            break;
        case Command::Pause:
            pause();
            break;
        case Command::Stop:
            dropPrepared();
            abortPlay();
            dropFollowingPlay();
            break;
        case Command::Eject:
            eject();
            break;
        case Command::Close:
            close();
            break;
    }
}

int CdAudioDevice::tracks() const {
    if (!open_) return 0;
    refreshTableOfContents();
    return static_cast<int>(toc_.size());
}

QString CdAudioDevice::discPlace() const {
    return changer_->inDrive() < 0 ? QString() : changer_->path(changer_->inDrive());
}

QStringList CdAudioDevice::addDiscs(const QStringList& places) {
    return changer_->addPaths(places).refusals;
}

DiscTexts CdAudioDevice::texts() const {
    const DiscSource* disc = changer_->current();
    if (!open_ || disc == nullptr) return {};
    return disc->texts();
}

void CdAudioDevice::setTrack(int track) {
    if (!open_) return;
    track_ = std::max(track, 1);
}

int CdAudioDevice::track() const {
    if (!open_ || toc_.empty()) return 0;
    return std::min(track_, static_cast<int>(toc_.size()));
}

std::int32_t CdAudioDevice::trackLength() const {
    const TrackInfo* info = selectedTrack();
    return info == nullptr ? 0 : inTimeFormat(info->sectorCount);
}

std::int32_t CdAudioDevice::trackPosition() const {
    const TrackInfo* info = selectedTrack();
    return info == nullptr ? 0 : inTimeFormat(std::int64_t{info->firstSector} + PregapSectors);
}

bool CdAudioDevice::trackIsAudio() const {
    const TrackInfo* info = selectedTrack();
    return info != nullptr && info->audio;
}

void CdAudioDevice::open() {
    if (open_) return;
    open_ = true;
    track_ = 1;
    refreshTableOfContents();
}

void CdAudioDevice::rangeChanged() {
    if (open_) prepareTimer_.start();
}

void CdAudioDevice::prepareRange() {
    if (!open_ || state_ != PlayState::Idle) return;
    DiscSource* disc = changer_->current();
    refreshTableOfContents();
    if (disc == nullptr || toc_.empty()) {
        player_->dropPrepared();
        return;
    }
    const auto [firstFrame, endFrame] = playedFrames(from(), to(), toc_);
    if (endFrame <= firstFrame) {
        player_->dropPrepared();
        return;
    }
    player_->prepare(*disc, firstFrame, endFrame);
}

void CdAudioDevice::dropPrepared() {
    prepareTimer_.stop();
    player_->dropPrepared();
}

void CdAudioDevice::close() {
    dropPrepared();
    abortPlay();
    dropFollowingPlay();
    open_ = false;
    toc_.clear();
}

void CdAudioDevice::play() {
    const std::optional<Following> following = takeFollowing();
    // A paused play resumes unless another range has been written since it started.
    if (state_ == PlayState::Paused && from() == playFrom_ && to() == playTo_ &&
        gainDb() == playGainDb_) {
        resume();
    } else {
        abortPlay();
        // A range written in this same turn has not been read ahead; the play reads it
        // itself, unless it is the one following the last play, which sounds already.
        prepareTimer_.stop();
        startPlay();
    }
    attachFollowing(following);
}

void CdAudioDevice::attachFollowing(const std::optional<Following>& following) {
    if (state_ != PlayState::Running) return;
    DiscSource* disc = changer_->current();
    if (!following || disc == nullptr || disc != playDisc_) {
        player_->clearFollowing();
        return;
    }
    const auto [firstFrame, endFrame] = playedFrames(following->fromMs, following->toMs, toc_);
    if (endFrame <= firstFrame) {
        player_->clearFollowing();
        return;
    }
    player_->follow(*disc, firstFrame, endFrame, millisecondsToFrame(following->silenceMs),
                    following->gainDb);
}

void CdAudioDevice::cueAfter(std::int32_t silenceMs) {
    if (!open_ || state_ != PlayState::Idle || player_->state() == PlayerState::Unclaimed) return;
    DiscSource* disc = changer_->current();
    refreshTableOfContents();
    if (disc == nullptr || toc_.empty()) return;
    const auto [firstFrame, endFrame] = playedFrames(from(), to(), toc_);
    if (endFrame <= firstFrame) return;
    player_->cue(*disc, firstFrame, endFrame, millisecondsToFrame(silenceMs), gainDb());
    playDisc_ = disc;
}

void CdAudioDevice::dropFollowingPlay() {
    if (state_ == PlayState::Idle && player_->state() == PlayerState::Unclaimed) player_->stop();
}

void CdAudioDevice::pause() {
    // In the silence before a play that follows on, Pause keeps it from starting.
    dropFollowingPlay();
    if (state_ != PlayState::Running) return;
    player_->pause();
    state_ = PlayState::Paused;
    if (playNotifies_) postDone(notify::Aborted);
}

void CdAudioDevice::resume() {
    playNotifies_ = notifyRequested();
    state_ = PlayState::Running;
    player_->resume();
}

void CdAudioDevice::abortPlay() {
    if (state_ == PlayState::Idle) return;
    const bool wasRunning = state_ == PlayState::Running;
    state_ = PlayState::Idle;
    player_->stop();
    // A paused play already had its Done when it was paused.
    if (wasRunning && playNotifies_) postDone(notify::Aborted);
}

void CdAudioDevice::eject() {
    dropPrepared();
    abortPlay();
    dropFollowingPlay();
    changer_->eject();
}

void CdAudioDevice::startPlay() {
    lastError_.clear();
    lastGap_.reset();
    playNotifies_ = notifyRequested();
    playFrom_ = from();
    playTo_ = to();
    playGainDb_ = gainDb();
    DiscSource* disc = changer_->current();
    refreshTableOfContents();
    if (disc == nullptr || toc_.empty()) {
        failPlay(noDiscText());
        return;
    }
    const auto [firstFrame, endFrame] = playedFrames(playFrom_, playTo_, toc_);
    if (endFrame <= firstFrame) {
        if (playNotifies_) postDone(notify::Successful);
        return;
    }
    state_ = PlayState::Running;
    playDisc_ = disc;
    // The player may report a failure before start() returns; the state is set already.
    player_->start(*disc, firstFrame, endFrame, playGainDb_);
}

void CdAudioDevice::failPlay(const QString& error, std::optional<OutputGap> gap) {
    lastError_ = error.isEmpty() ? QStringLiteral("No se ha podido reproducir el disco.") : error;
    lastGap_ = gap;
    if (playNotifies_) postDone(notify::Failure);
}

void CdAudioDevice::onPlayerFinished(bool ok, const QString& error) {
    if (state_ != PlayState::Running) return;
    state_ = PlayState::Idle;
    if (!ok) {
        failPlay(error, player_->lastGap());
        return;
    }
    if (playNotifies_) postDone(notify::Successful);
}

void CdAudioDevice::onUnclaimedFailed(const QString& error) {
    // Only what the last play left sounding reports here; a play started since has it.
    if (state_ != PlayState::Idle) return;
    failPlay(error, player_->lastGap());
}

void CdAudioDevice::onDiscChanged() {
    dropPrepared();
    if (changer_->current() != playDisc_) dropFollowingPlay();
    refreshTableOfContents();
    if (state_ == PlayState::Idle || changer_->current() == playDisc_) return;
    const bool wasRunning = state_ == PlayState::Running;
    state_ = PlayState::Idle;
    player_->stop();
    if (wasRunning) failPlay(QStringLiteral("Se ha sacado el disco de la unidad."));
}

void CdAudioDevice::refreshTableOfContents() const {
    DiscSource* disc = changer_->current();
    if (open_ && disc != nullptr) {
        toc_ = disc->tableOfContents();
    } else {
        toc_.clear();
    }
}

const TrackInfo* CdAudioDevice::selectedTrack() const {
    const int selected = track();
    return selected == 0 ? nullptr : &toc_[static_cast<std::size_t>(selected - 1)];
}

std::int32_t CdAudioDevice::inTimeFormat(std::int64_t sectors) const {
    return timeFormat() == format::Msf ? sectorsToMsf(sectors) : sectorsToMilliseconds(sectors);
}

// Added as the disc check adds the lengths the device reports for its tracks.
std::vector<std::vector<TrackInfo>> CdAudioDevice::tablesWithFingerprint(
    std::int32_t fingerprint) const {
    std::vector<std::vector<TrackInfo>> tables;
    for (int i = 0; i < changer_->count(); ++i) {
        if (changer_->kind(i) == DiscChanger::Kind::Drive && i != changer_->inDrive()) continue;
        std::vector<TrackInfo> toc = changer_->disc(i).tableOfContents();
        std::int64_t sum = 0;
        for (const TrackInfo& track : toc)
            sum = std::min<std::int64_t>(sum + sectorsToMilliseconds(track.sectorCount),
                                         std::numeric_limits<std::int32_t>::max());
        if (!toc.empty() && sum == fingerprint) tables.push_back(std::move(toc));
    }
    return tables;
}

}  // namespace cdaudio
