#pragma once
// The recording: each press of the media control's buttons and each end of a play
// moves the plan on. The planned songs play one after the other, at once or after the
// chosen silence (Timer2); the user is asked for the tape turn before side B and for
// every change of disc, and the time those prompts stay open is left out of the clock.

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

#include "catalogue/context.h"

namespace recording {

class PlanPosition;
class RecordingClock;

// What the user is asked when CD Nº cd must go into the drive (its album named where the
// disc has one), and the title of that box.
QString discPromptText(int cd, const QString& album = {});
QString discPromptTitle();

class Sequencer {
  public:
    Sequencer(catalogue::Context context, PlanPosition& position, RecordingClock& clock)
        : c_(context), position_(position), clock_(clock) {}

    // The gains the songs are played with. of: a song's gain in dB by its index in the
    // song table; ready: called as a recording starts, before the disc check and its first
    // Play, so that the gains are known by then (it may read discs); false: the recording
    // does not start. Without them every song plays at 0 dB.
    struct Gains {
        std::function<bool()> ready;
        std::function<double(int song)> of;
    };
    void setGains(Gains gains) { gains_ = std::move(gains); }
    // The same gains, for whatever else sends the plan out (the sides written as files).
    const Gains& gains() const { return gains_; }

    // Sets Cancel when no current plan can be recorded, so the device does not play.
    void Cd_PlayClick(bool& Cancel);
    void Cd_Done(int NotifyCode);
    void Timer2_Timer();
    void Cd_PauseClick();
    void Cd_StopClick();
    void Cd_EjectClick();

  private:
    void nextSong();
    // Tells the device, before each Play, which song is to follow the one it plays: the
    // next one of the plan where nothing stands between the two (no tape turn, no change
    // of disc), after the plan's silence. The device carries it on to the sample.
    void cueFollowing();
    // Plays the positioned song, with the song to follow it cued.
    void playCurrent();
    // The gain of the song at a plan position; the current one's is written to the
    // device with its range.
    double gainAt(int position) const;
    void setCurrentGain();
    // The silence the plan was calculated with, in milliseconds; 0 for none.
    std::int32_t plannedSilenceMs() const;
    void finishRecording();
    void failedPlay();
    void stopRecording();
    // Asks for the tape turn; the time the prompt stays open is not recording time.
    void askTapeTurn();
    // Asks once for the current song's disc, then again until it is in the drive; false
    // when the user stops the recording instead.
    bool askNextDisc();
    // One prompt for the disc of the song at the plan position the disc check looks at;
    // false when the user stops the recording at it.
    bool promptForDisc(forms::Style style, const QString& title);
    // "el Cd Nº 2", with its album where one is known.
    QString discNamed() const;
    QString albumOf(int cd) const;
    QString discPrompt() const;
    QString unreachablePrompt() const;
    bool discIsRight();
    // Moves the clock's start on by the time since t0, the instant a prompt opened.
    void leaveOutSince(std::int32_t t0);
    void deselectAll();
    void selectCurrentLine();
    const catalogue::Cancion& currentSong() const;

    catalogue::Context c_;
    PlanPosition& position_;
    RecordingClock& clock_;
    Gains gains_;
};

}  // namespace recording
