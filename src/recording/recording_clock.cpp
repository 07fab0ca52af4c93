#include "recording/recording_clock.h"

#include <cmath>

#include "base/scrambled_texts.h"
#include "catalogue/time_values.h"

namespace recording {

namespace {

// Picture numbers of the window.
constexpr int FirstDigitHolder = 1;  // Picture1 holds 0 ... Picture10 holds 9
constexpr int MinuteHundreds = 16;
constexpr int MinuteTens = 12;
constexpr int MinuteUnits = 13;
constexpr int Colon = 11;
constexpr int SecondTens = 14;
constexpr int SecondUnits = 15;
constexpr int CdDigit = 22;
constexpr int Dash = 23;
constexpr int TrackTens = 20;
constexpr int TrackUnits = 21;
constexpr int FirstDiscFrame = 27;
constexpr int DiscFrames = 4;

QString first(const QString& text) {
    return text.left(1);
}
QString last(const QString& text) {
    return text.right(1);
}

}  // namespace

void RecordingClock::Timer1_Timer() {
    catalogue::ProgramState& state = c_.state;
    if (!state.EnMarcha) {
        // Paused: the start moves with the time of day, so the elapsed time stands still.
        state.HoraComienzo += 1;
        return;
    }
    state.Transcurrido =
        static_cast<float>(catalogue::elapsedSince(state.HoraComienzo, c_.clock.now()));
    // Toward zero, so that the hair below zero right after a Stop reads 000:00.
    const double elapsed = state.Transcurrido;
    const auto minutes = static_cast<std::int32_t>(std::trunc(elapsed / 60.0));
    const auto seconds = static_cast<std::int32_t>(std::trunc(elapsed - 60.0 * minutes));
    if (c_.form.window->minimized()) {
        writeMinimizedTitle(minutes, seconds);
    } else {
        drawDigits(minutes, seconds);
        if (c_.form.window->caption() != state.TituloVentana) {
            c_.form.window->setCaption(state.TituloVentana);
        }
    }
    turnDisc();
}

void RecordingClock::PonDigito(forms::PictureBox& Destino, const QString& Digito) {
    if (Digito.size() != 1 || Digito[0] < u'0' || Digito[0] > u'9') return;
    Destino.setPictureFrom(digitHolder(Digito[0]));
}

const forms::PictureBox& RecordingClock::digitHolder(QChar digit) const {
    return c_.form.Picture(FirstDigitHolder + (digit.unicode() - u'0'));
}

void RecordingClock::showSong(const catalogue::Cancion& song) {
    const QString track = catalogue::twoDigits(song.Pista);
    PonDigito(c_.form.Picture(TrackTens), first(track));
    PonDigito(c_.form.Picture(TrackUnits), last(track));
    // A CD number of two digits goes into the CD digit's box as two narrow digits, so
    // the display never shows the number of an earlier disc.
    const QString cd = catalogue::plainNumber(song.NumCd);
    if (cd.size() == 2 && cd[0].isDigit() && cd[1].isDigit()) {
        c_.form.Picture(CdDigit).setPicturePairFrom(digitHolder(cd[0]), digitHolder(cd[1]));
    } else {
        PonDigito(c_.form.Picture(CdDigit), cd);
    }
}

void RecordingClock::resetSongDisplay() {
    const QString zero = QStringLiteral("0");
    PonDigito(c_.form.Picture(TrackTens), zero);
    PonDigito(c_.form.Picture(TrackUnits), zero);
    PonDigito(c_.form.Picture(CdDigit), zero);
}

void RecordingClock::showSeparators() {
    c_.form.Picture(Colon).setVisible(true);
    c_.form.Picture(Dash).setVisible(true);
}

void RecordingClock::hideAnimation() {
    for (int frame = 0; frame < DiscFrames; ++frame) {
        c_.form.Picture(FirstDiscFrame + frame).setVisible(false);
    }
}

void RecordingClock::drawDigits(std::int32_t minutes, std::int32_t seconds) {
    const QString m = catalogue::threeDigits(minutes);
    PonDigito(c_.form.Picture(MinuteHundreds), first(m));
    PonDigito(c_.form.Picture(MinuteTens), m.mid(1, 1));
    PonDigito(c_.form.Picture(MinuteUnits), last(m));
    const QString s = catalogue::twoDigits(seconds);
    PonDigito(c_.form.Picture(SecondTens), first(s));
    PonDigito(c_.form.Picture(SecondUnits), last(s));
}

// The prefix is kept scrambled like the normal title and unscrambled at each tick.
void RecordingClock::writeMinimizedTitle(std::int32_t minutes, std::int32_t seconds) {
    c_.form.window->setCaption(forms::clockTitlePrefix() + catalogue::threeDigits(minutes) +
                               QLatin1String(" : ") + catalogue::twoDigits(seconds));
}

// A quarter turn clockwise each second: exactly one frame shows.
void RecordingClock::turnDisc() {
    for (int frame = 0; frame < DiscFrames; ++frame) {
        c_.form.Picture(FirstDiscFrame + frame).setVisible(frame == animationStep_);
    }
    animationStep_ = static_cast<std::int16_t>((animationStep_ + 1) % DiscFrames);
}

}  // namespace recording
