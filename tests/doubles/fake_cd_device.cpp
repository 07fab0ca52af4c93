/*
 * Builds discs from track lengths and plays them without sound: a play only sets flags and adds to
 * the logs, and lasts until finishPlay() or a later command ends it. Commands arrive in
 * carryOut(), where plays, playGains and followings grow together, so one index describes one
 * play. The track queries go through selected(), so an empty drive or a track out of range reads
 * as zero.
 */
#include "doubles/fake_cd_device.h"

#include <algorithm>
#include <array>
#include <limits>

namespace cdaudio {
void PrintTo(Command command, std::ostream* os) {
    *os << commandWord(command).toStdString();
}
void PrintTo(const CdDevice::Following& following, std::ostream* os) {
    *os << following.fromMs << ".." << following.toMs << " after " << following.silenceMs
        << " ms at " << following.gainDb << " dB";
}
}  // namespace cdaudio

namespace doubles {

void PrintTo(const PlayRecord& play, std::ostream* os) {
    *os << "{" << play.from << ".." << play.to << (play.resumed ? ", resumed}" : "}");
}

namespace {
// Rounds to the nearest millisecond at 75 frames a second, 37 being half the divisor: 2 frames
// give 2037 / 75 = 27.
std::int32_t msOfFrames(std::int64_t frames) {
    return static_cast<std::int32_t>((frames * 1000 + 37) / 75);
}
}  // namespace

FakeDisc FakeDisc::fromMsf(const std::vector<std::array<int, 3>>& lengths) {
    FakeDisc disc;
    // Starts are summed in frames and converted one by one, so rounding does not build up. After a
    // first track of 0:10:00 the second starts at frame 900, 12000 ms.
    std::int64_t start = 150;
    for (const auto& [m, s, f] : lengths) {
        const std::int64_t frames = (m * 60 + s) * 75 + f;
        disc.tracks.push_back({msOfFrames(start), msOfFrames(frames), m, s, f});
        start += frames;
    }
    return disc;
}

FakeDisc FakeDisc::fromSeconds(const std::vector<int>& seconds) {
    std::vector<std::array<int, 3>> lengths;
    for (int s : seconds) lengths.push_back({s / 60, s % 60, 0});
    return fromMsf(lengths);
}

// Stops at the largest value, as the program's sum does for absurd disc images.
std::int32_t FakeDisc::fingerprint() const {
    // Summed in 64 bits, so adding to a sum already at the 32-bit limit cannot wrap before min()
    // cuts it.
    std::int64_t sum = 0;
    for (const FakeTrack& t : tracks)
        sum = std::min<std::int64_t>(sum + t.lengthMs, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(sum);
}

int FakeCdDevice::tracks() const {
    return disc_ ? static_cast<int>(disc_->tracks.size()) : 0;
}

const FakeTrack* FakeCdDevice::selected() const {
    if (!disc_ || track_ < 1 || track_ > tracks()) return nullptr;
    return &disc_->tracks[static_cast<std::size_t>(track_ - 1)];
}

std::int32_t FakeCdDevice::trackLength() const {
    const FakeTrack* t = selected();
    if (!t) return 0;
    // Minutes go in the low byte, seconds in the next, frames in the third: 3:25:10 gives 3 + 6400
    // + 655360 = 661763.
    if (timeFormat() == cdaudio::format::Msf)
        return t->minutes | (t->seconds << 8) | (t->frames << 16);
    return t->lengthMs;
}

std::int32_t FakeCdDevice::trackPosition() const {
    const FakeTrack* t = selected();
    return t ? t->positionMs : 0;
}

void FakeCdDevice::carryOut(cdaudio::Command command) {
    using cdaudio::Command;
    commands.push_back(command);
    switch (command) {
        case Command::Open:
            break;
        case Command::Play:
            // Reads paused_ before it is cleared below, so a play begun from a pause is logged as
            // resumed.
            plays.push_back({from(), to(), paused_});
            playGains.push_back(gainDb());
            followings.push_back(takeFollowing());
            playing_ = true;
            paused_ = false;
            playNotify_ = notifyRequested();
            break;
        case Command::Pause:
            if (playing_) {
                playing_ = false;
                paused_ = true;
                if (playNotify_) postDone(cdaudio::notify::Aborted);
            }
            break;
        case Command::Stop:
        case Command::Eject:
        case Command::Close:
            // A paused play has already posted its Aborted and cleared playing_, so stopping it
            // posts no second one.
            if (playing_ && playNotify_) postDone(cdaudio::notify::Aborted);
            playing_ = false;
            paused_ = false;
            if (command == Command::Eject) disc_.reset();
            break;
    }
}

void FakeCdDevice::finishPlay(int code, const QString& error) {
    // With no play running, lastError_ keeps its value and nothing is posted.
    if (!playing_) return;
    playing_ = false;
    lastError_ = error;
    if (playNotify_) postDone(code);
}

}  // namespace doubles
