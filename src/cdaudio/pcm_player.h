#pragma once
// Plays a range of a disc's audio, frame-exact, and reports its end.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "cdaudio/disc_source.h"
#include "cdaudio/frames.h"
#include "cdaudio/pcm_output.h"

namespace cdaudio {

// Where a player stands. Unclaimed: between plays, a range sounds on its own, or is due
// to (it follows on from the finished play, or was cued), until a start() of that range
// takes it up.
enum class PlayerState { Idle, Playing, Paused, Unclaimed };

// The peak of each channel of some frames, as a fraction of full scale (0: silence, 1: a
// sample at full scale).
struct OutputPeaks {
    double left = 0.0;
    double right = 0.0;
};

class PcmPlayer : public QObject {
    Q_OBJECT
  public:
    explicit PcmPlayer(QObject* parent = nullptr) : QObject(parent) {}
    // Starts playing frames [firstFrame, endFrame) of the disc, counted as absolute
    // frames from address 0 of the device (pregap included, as device positions are).
    // Frames of data tracks or outside the disc play as silence. The source stays
    // owned by the caller and outlives the play.
    // A start() of the range that follows a finished play (see follow()) takes that play
    // up where it is instead: it has been sounding since its silence ran out (and it
    // carries the gain it was given then, which a start() of another gain does not take).
    // gainDb: the gain the frames are played with (see GainStage); at 0 dB they reach the
    // output exactly as the disc holds them. Every override keeps the same default.
    virtual void start(DiscSource& source, Frames firstFrame, Frames endFrame,
                       double gainDb = 0.0) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Ends the play at once, and whatever was to follow it; no finished() for a stopped play.
    virtual void stop() = 0;
    // A paused play is playing too.
    virtual bool playing() const = 0;
    virtual bool paused() const = 0;
    virtual PlayerState state() const {
        if (!playing()) return PlayerState::Idle;
        return paused() ? PlayerState::Paused : PlayerState::Playing;
    }
    // The next play is likely to be [firstFrame, endFrame) of this source: a player that
    // reads the disc may read it ahead now, while idle, so that a start() of the same
    // range sounds at once; a drive's first read after a seek can take a second. What is
    // read ahead is the disc's own frames: the gain is the start()'s. A start()
    // of another range, stop(), another prepare() or dropPrepared() lets it go. Ignored
    // while a play is running or paused.
    virtual void prepare(DiscSource& /*source*/, Frames /*firstFrame*/, Frames /*endFrame*/) {}
    // Forgets a prepared range without waiting for its read (the disc is going).
    virtual void dropPrepared() {}
    // The running play is to be followed, in the same stream of sound, by gapFrames of
    // silence and then frames [firstFrame, endFrame) of source, at gainDb: no time is lost between
    // the two plays, so the silence between them is exactly what was asked. The following
    // play sounds on its own once the running one has finished; a start() of its range
    // then takes it up. Another follow() replaces it, clearFollowing() drops it, as long
    // as none of it has gone to the sound output yet. Ignored while no play runs, and by
    // a player that cannot follow a play on (the following play then starts afresh).
    virtual void follow(DiscSource& /*source*/, Frames /*firstFrame*/, Frames /*endFrame*/,
                        Frames /*gapFrames*/, double /*gainDb*/ = 0.0) {}
    virtual void clearFollowing() {}
    // While no play runs: frames [firstFrame, endFrame) of source, at gainDb, are to sound once
    // delayFrames of time have passed from now, as a play that follows on: it sounds on
    // its own, and a start() of its range takes it up. Ignored while a play runs or one
    // follows on, and by a player that cannot (the start() then starts it afresh).
    virtual void cue(DiscSource& /*source*/, Frames /*firstFrame*/, Frames /*endFrame*/,
                     Frames /*delayFrames*/, double /*gainDb*/ = 0.0) {}
    // The reference tone: a steady sine of ToneFrequencyHz at levelDbfs (its peak) on the
    // player's output, until stopTone(), stop(), or a start() or cue() of a play. Refused
    // while a play runs, is paused or sounds on its own, so that it never reaches a
    // recording. Returns why it cannot sound (Spanish, for the user); empty when it sounds.
    virtual QString startTone(double /*levelDbfs*/) {
        return QStringLiteral("Esta salida de sonido no puede hacer sonar un tono.");
    }
    virtual void stopTone() {}
    // Whether the tone goes to the output now (false once the output failed).
    virtual bool toneSounding() const { return false; }
    // While awake (a recording runs, from its first Play to its end, its prompts included),
    // a player whose output would sleep between plays keeps it from sleeping; off, it may
    // sleep. Ignored by a player that has no such output.
    virtual void keepAwake(bool /*awake*/) {}
    // The output the player plays to (or will), as the server names it; empty: the default.
    virtual QByteArray outputId() const { return {}; }
    // Whether a play is heard; false for a player that only keeps time or fails.
    virtual bool soundAvailable() const { return true; }
    // The hole in the output that failed the last failed play (or unclaimed range);
    // nothing when it failed otherwise.
    virtual std::optional<OutputGap> lastGap() const { return std::nullopt; }
    // The peaks of what the output has played out in the last span of time: silence while
    // nothing plays (no stream, a held one). Nothing from a player that cannot tell what is
    // heard, or whose output is not heard at all.
    virtual std::optional<OutputPeaks> heardPeaks(std::chrono::milliseconds /*span*/) const {
        return std::nullopt;
    }

  signals:
    // The last frame of the range has been played (ok) or the play failed (error text).
    void finished(bool ok, const QString& error);
    // An unclaimed range failed before any start() took it up: its silence or its first
    // frames did not reach the output as they should. Through the event queue; the
    // player is Idle by then.
    void unclaimedFailed(const QString& error);
    void stateChanged(cdaudio::PlayerState state);
};

}  // namespace cdaudio
