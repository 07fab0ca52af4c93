#pragma once
// The CD device made of a disc changer (which disc is in the drive) and a PCM player
// (plays a range of the disc's audio). Lengths and positions come from the disc's table
// of contents; a play covers From..To converted to sample frames. Milliseconds are the
// device's own unit (From, To, the silence of what follows or is cued); they become
// Frames here, once, and the player is handed nothing else.

#include <QTimer>
#include <memory>
#include <vector>

#include "cdaudio/cd_device.h"
#include "cdaudio/disc_changer.h"
#include "cdaudio/frames.h"
#include "cdaudio/pcm_player.h"

namespace cdaudio {

// A device position in milliseconds to an absolute sample frame (pregap included):
// ms x 44.1, a half to the even neighbour; negative positions are frame 0.
Frames millisecondsToFrame(std::int32_t ms);
// A count of sectors in milliseconds, a half to the even neighbour.
std::int32_t sectorsToMilliseconds(std::int64_t sectors);
// The absolute frames [first, end) a play of From..To covers on a disc of these tracks.
// A From that is a track's own position, or a To that is a track's end (its position plus
// its length, as the device reports both), stands for that sector boundary exactly: the
// millisecond would land up to 15 frames into the neighbouring track. Any other position
// converts as millisecondsToFrame does.
struct FrameRange {
    Frames first;
    Frames end;
    bool operator==(const FrameRange&) const = default;
};
FrameRange playedFrames(std::int32_t fromMs, std::int32_t toMs, const std::vector<TrackInfo>& toc);
// A count of sectors as packed MSF: lowest byte minutes, then seconds, then frames.
std::int32_t sectorsToMsf(std::int64_t sectors);

class CdAudioDevice : public CdDevice {
    Q_OBJECT
  public:
    CdAudioDevice(std::unique_ptr<DiscChanger> changer, std::unique_ptr<PcmPlayer> player,
                  QObject* parent = nullptr);
    ~CdAudioDevice() override;

    int tracks() const override;
    void setTrack(int track) override;
    int track() const override;
    std::int32_t trackLength() const override;
    std::int32_t trackPosition() const override;
    bool trackIsAudio() const override;

    QString lastError() const override { return lastError_; }
    std::optional<OutputGap> lastGap() const override { return lastGap_; }
    bool soundAvailable() const override { return player_->soundAvailable(); }
    DiscTexts texts() const override;
    Insertable canInsert(std::int32_t fingerprint) const override {
        return changer_->canInsert(fingerprint);
    }
    QString discPlace() const override;
    QStringList addDiscs(const QStringList& places) override;
    std::vector<std::vector<TrackInfo>> tablesWithFingerprint(
        std::int32_t fingerprint) const override;
    void cueAfter(std::int32_t silenceMs) override;

    bool isOpen() const { return open_; }
    DiscChanger& changer() const { return *changer_; }
    PcmPlayer& player() const { return *player_; }

  protected:
    void carryOut(Command command) override;
    void rangeChanged() override;

  private:
    enum class PlayState { Idle, Running, Paused };

    void open();
    void close();
    void play();
    void pause();
    void resume();
    // Ends the running or paused play; a running play that asked for it gets Done 4.
    void abortPlay();
    void eject();
    void startPlay();
    // Has the player read From..To ahead while no play runs.
    void prepareRange();
    void dropPrepared();
    // Hands the player what is to follow the play just started or resumed.
    void attachFollowing(const std::optional<Following>& following);
    // Lets go of a play that follows on from the last one, sounding or about to.
    void dropFollowingPlay();
    void failPlay(const QString& error, std::optional<OutputGap> gap = std::nullopt);
    void onPlayerFinished(bool ok, const QString& error);
    // What sounded on its own after the last play, to be taken up by the next, failed.
    void onUnclaimedFailed(const QString& error);
    void onDiscChanged();

    void refreshTableOfContents() const;
    const TrackInfo* selectedTrack() const;
    std::int32_t inTimeFormat(std::int64_t sectors) const;

    // The player refers to a disc of the changer, so it goes first.
    std::unique_ptr<DiscChanger> changer_;
    std::unique_ptr<PcmPlayer> player_;

    bool open_ = false;
    mutable std::vector<TrackInfo> toc_;
    int track_ = 1;

    PlayState state_ = PlayState::Idle;
    bool playNotifies_ = false;
    const DiscSource* playDisc_ = nullptr;
    std::int32_t playFrom_ = 0;
    std::int32_t playTo_ = 0;
    double playGainDb_ = 0.0;
    QString lastError_;
    std::optional<OutputGap> lastGap_;
    // From and To are written one after the other: the range is read ahead once both are.
    QTimer prepareTimer_;
};

}  // namespace cdaudio
