#pragma once
// The CD drive as the program uses it: the members and events of a media control for
// CD audio. The button states are plain properties that only the program writes; a
// button press raises its click event first and then carries out the button's command,
// unless a handler of the click has set its Cancel argument.
// Done always arrives through a queued call, never inside the call that caused it.

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cdaudio/disc_source.h"
#include "cdaudio/pcm_output.h"

namespace cdaudio {

// Values of TimeFormat.
namespace format {
inline constexpr int Milliseconds = 0;
inline constexpr int Msf = 2;  // packed: lowest byte minutes, then seconds, then frames
}  // namespace format

// Codes of Done.
namespace notify {
inline constexpr int Successful = 1;
inline constexpr int Aborted = 4;
inline constexpr int Failure = 8;
}  // namespace notify

enum class Button { Play, Pause, Stop, Eject };

// Whether a disc can be put into the drive in this run: a changer of disc images and
// folders holds the discs it was given (more may be added later), a real drive takes any disc.
enum class Insertable { Yes, No, Unknown };

// What the device is told to do. Apart from Open, commands on a closed device do nothing.
enum class Command { Open, Play, Pause, Stop, Eject, Close };

// A command by its word: "Open", "Play", "Pause", "Stop", "Eject" or "Close", in any case
// and with spaces around; nothing for any other word.
std::optional<Command> commandFromWord(const QString& word);
// The command's word, as above, capitalised.
QString commandWord(Command command);

class CdDevice : public QObject {
    Q_OBJECT
  public:
    explicit CdDevice(QObject* parent = nullptr) : QObject(parent) {}

    void setCommand(Command command) { carryOut(command); }
    // The command by its word (see commandFromWord); an unknown word is reported as a
    // warning and does nothing else.
    void setCommand(const QString& word);

    virtual int tracks() const = 0;
    virtual void setTrack(int track) = 0;
    virtual int track() const = 0;
    // Length and start of the selected track in the current time format.
    virtual std::int32_t trackLength() const = 0;
    virtual std::int32_t trackPosition() const = 0;
    // Whether the selected track holds audio; a data track (of a mixed-mode or an
    // enhanced CD) is counted in Tracks and in the disc's length, and is never played.
    virtual bool trackIsAudio() const { return true; }

    virtual void setTimeFormat(int timeFormat) { timeFormat_ = timeFormat; }
    int timeFormat() const { return timeFormat_; }

    // The range of the next play in milliseconds; in force until written again.
    void setFrom(std::int32_t ms) {
        from_ = ms;
        rangeChanged();
    }
    void setTo(std::int32_t ms) {
        to_ = ms;
        rangeChanged();
    }
    std::int32_t from() const { return from_; }
    std::int32_t to() const { return to_; }
    // The gain in dB the next play (or the play cued by cueAfter) is played with; in force
    // until written again, like From and To. 0 dB plays the disc's own samples.
    void setGainDb(double gainDb) { gainDb_ = gainDb; }
    double gainDb() const { return gainDb_; }

    // What is to follow the play the next Play starts (or resumes): the range
    // fromMs..toMs of the same disc after silenceMs of silence. A device that can carries
    // that play on from the last frame of the one before, so that the silence between them
    // is exact and a Play of that range (and of that gain), written as From, To and the
    // gain once the first play is Done, takes it up where it is. Play consumes it; until
    // then it is in force.
    struct Following {
        std::int32_t fromMs = 0;
        std::int32_t toMs = 0;
        std::int32_t silenceMs = 0;
        double gainDb = 0.0;
        bool operator==(const Following&) const = default;
    };
    void setFollowing(std::optional<Following> following) { following_ = following; }
    const std::optional<Following>& following() const { return following_; }
    // At the start of a silence, while no play runs: From..To is to sound once silenceMs
    // have passed, and the Play that comes then takes it up where it is, so that the
    // silence is exact however the Play is timed. Nothing when From..To already follows
    // on from the play before. Stop, Pause, Eject and a disc change drop it.
    virtual void cueAfter(std::int32_t /*silenceMs*/) {}

    void setNotify(bool on) { notify_ = on; }
    bool notifyRequested() const { return notify_; }

    bool playEnabled() const { return playEnabled_; }
    bool pauseEnabled() const { return pauseEnabled_; }
    bool stopEnabled() const { return stopEnabled_; }
    bool ejectEnabled() const { return ejectEnabled_; }
    bool enabled() const { return enabled_; }
    void setPlayEnabled(bool on) { setState(playEnabled_, on); }
    void setPauseEnabled(bool on) { setState(pauseEnabled_, on); }
    void setStopEnabled(bool on) { setState(stopEnabled_, on); }
    void setEjectEnabled(bool on) { setState(ejectEnabled_, on); }
    void setEnabled(bool on) { setState(enabled_, on); }

    // Whether a button can be pressed now: the control and that button are enabled.
    bool canPress(Button button) const;

    // A press of one of the control's buttons: the click event first, then the command
    // unless the click's handler set Cancel. Presses of a disabled button are ignored.
    void press(Button button);

    // Why the last play failed (Done code 8), in Spanish for the user; empty otherwise.
    virtual QString lastError() const { return {}; }
    // When the last play failed because the sound output stood still: how long, and
    // whether in the play or in the silence before it.
    virtual std::optional<OutputGap> lastGap() const { return std::nullopt; }
    // Whether plays are heard (false: no sound output, or silence asked for).
    virtual bool soundAvailable() const { return true; }
    // The titles of the disc in the drive, per track in the order of tracks(); none when
    // the disc carries none, or no disc is in.
    virtual DiscTexts texts() const { return {}; }
    // Whether the disc of this fingerprint (the sum of its track lengths in milliseconds,
    // as the disc check adds them) can be in the drive in this run.
    virtual Insertable canInsert(std::int32_t /*fingerprint*/) const { return Insertable::Unknown; }
    // Where the disc in the drive was opened from, when it is a loose disc of files or an
    // image (so that a saved list can find it again); empty for a drive, a demo disc or
    // no disc.
    virtual QString discPlace() const { return {}; }
    // Opens the discs these places hold and adds them to the discs of this run, each
    // place once. Returns what could not be opened, one sentence each; a device that
    // takes no discs refuses nothing and adds nothing.
    virtual QStringList addDiscs(const QStringList& /*places*/) { return {}; }
    // The tables of contents of the discs of this run with this fingerprint that can be
    // read now (of a drive, the disc in it); empty when none is known.
    virtual std::vector<std::vector<TrackInfo>> tablesWithFingerprint(
        std::int32_t /*fingerprint*/) const {
        return {};
    }

  signals:
    // Cancel starts false; a handler that refuses the press sets it, and the command is
    // then not carried out. The handlers must be connected directly.
    void PlayClick(bool& Cancel);
    void PauseClick(bool& Cancel);
    void StopClick(bool& Cancel);
    void EjectClick(bool& Cancel);
    void Done(int notifyCode);
    // A button state or the whole control's enabled state changed.
    void statesChanged();

  protected:
    virtual void carryOut(Command command) = 0;
    // From or To was written: a device that reads a disc can start on the range now.
    virtual void rangeChanged() {}

    // Emits Done(code) through the event queue.
    void postDone(int code);
    // The following play written for the Play being carried out; none from then on.
    std::optional<Following> takeFollowing() { return std::exchange(following_, std::nullopt); }

  private:
    void setState(bool& field, bool on);

    int timeFormat_ = format::Milliseconds;
    std::int32_t from_ = 0;
    std::int32_t to_ = 0;
    double gainDb_ = 0.0;
    std::optional<Following> following_;
    bool notify_ = false;
    bool playEnabled_ = false;
    bool pauseEnabled_ = false;
    bool stopEnabled_ = false;
    bool ejectEnabled_ = false;
    bool enabled_ = true;
};

}  // namespace cdaudio
