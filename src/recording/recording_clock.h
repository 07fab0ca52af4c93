#pragma once
// The recording clock and the song display: minutes and seconds of recording time and
// the CD and track of the song playing, drawn with the digit pictures, and a turning
// disc. A minimized window carries the time in its title instead of the digits.

#include <QString>
#include <cstdint>

#include "catalogue/context.h"

namespace recording {

class RecordingClock {
  public:
    explicit RecordingClock(catalogue::Context context) : c_(context) {}

    // One clock tick, each second while Timer1 runs.
    void Timer1_Timer();

    // Destino shows the digit holder of Digito when Digito is one digit; any other text
    // leaves it as it is.
    void PonDigito(forms::PictureBox& Destino, const QString& Digito);

    // CD digit (two narrow ones from CD 10 on), then the two track digits of a song.
    void showSong(const catalogue::Cancion& song);
    // "0-00", as after Stop.
    void resetSongDisplay();
    // The colon of the clock and the dash of the song display, shown from the first
    // recording on.
    void showSeparators();
    void hideAnimation();

    std::int16_t animationStep() const { return animationStep_; }

  private:
    // The holder of a digit '0' to '9'.
    const forms::PictureBox& digitHolder(QChar digit) const;
    void drawDigits(std::int32_t minutes, std::int32_t seconds);
    void writeMinimizedTitle(std::int32_t minutes, std::int32_t seconds);
    void turnDisc();

    catalogue::Context c_;
    std::int16_t animationStep_ = 0;
};

}  // namespace recording
