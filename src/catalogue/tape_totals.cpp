#include "catalogue/tape_totals.h"

#include <algorithm>

#include "catalogue/plan_inputs.h"
#include "catalogue/sound_length.h"
#include "catalogue/time_values.h"

namespace catalogue {

namespace {

constexpr std::int16_t Side46 = 1380;
constexpr std::int16_t Side60 = 1800;
constexpr std::int16_t Side90 = 2700;
constexpr int Tape46 = 2760;
constexpr int Tape60 = 3600;
constexpr int Tape90 = 5400;
// "&Otros" takes at most 240 minutes: no tape holds more.
constexpr std::int16_t LongestTape = 240 * 60;

QString blanks(int count) {
    return QString(count, QLatin1Char(' '));
}

}  // namespace

void TapeTotals::CalculaTotales(bool Ajustar) {
    ProgramState& s = c_.state;
    forms::MainForm& f = c_.form;
    const double otrosMinutes = readNumber(f.Minutos->text());

    if (f.Option1->value())
        s.TiempoCaraA = Side46;
    else if (f.Option2->value())
        s.TiempoCaraA = Side60;
    else if (f.Option3->value())
        s.TiempoCaraA = Side90;
    else
        s.TiempoCaraA = sideSeconds(otrosMinutes);
    s.TiempoCaraB = s.TiempoCaraA;

    std::int32_t total = 0;
    for (int i = 1; i <= s.NumCanciones; ++i) total += s.Canciones(i).Segundos;
    s.TiempoTotal = roundHalfEven16(total);
    if (s.TiempoTotal <= LongestTape) toldTotal_ = 0;
    // Whether the songs fit a tape, and what they leave of it, is a matter of how long they
    // sound, rounded up to the second: their whole seconds, rounded down, can hold a
    // second less each.
    const std::int64_t sounding =
        std::max<std::int64_t>(s.TiempoTotal, -framesToSecondsDown(-totalFrames(s)));

    f.Label5->setCaption(plainNumber(s.NumCanciones));
    const bool longTotal = splitSeconds(s.TiempoTotal).minutes > 99;
    f.Label2->setCaption(blanks(longTotal ? 10 : 12) + timeText(s.TiempoTotal));
    // Songs longer than the whole tape leave side B a negative time. Its minutes are cut
    // toward zero and its seconds keep the sign, so 61 seconds too many read -01 : -01:
    // the same reading as a positive time, with the sign in front of each part.
    const auto seconds = [](std::int64_t value) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
    };
    if (sounding > s.TiempoCaraA) {
        f.Label9->setCaption(QStringLiteral("A: 00 : 00  B: ") +
                             timeText(seconds(s.TiempoCaraA + s.TiempoCaraB - sounding)));
    } else {
        f.Label9->setCaption(QStringLiteral("A: ") + timeText(seconds(s.TiempoCaraA - sounding)) +
                             QStringLiteral("  B: ") + timeText(s.TiempoCaraB));
    }

    bool doesNotFit = true;
    if (Ajustar) {
        if (f.Option1->value())
            doesNotFit = sounding > Tape46;
        else if (f.Option2->value())
            doesNotFit = sounding > Tape60;
        else if (f.Option3->value())
            doesNotFit = sounding > Tape90;
        else
            doesNotFit = static_cast<double>(sounding) > otrosMinutes * 60;
    }

    // Selecting an option runs its click at once, which recomputes for the new tape.
    if (doesNotFit) {
        if (sounding <= Tape46) {
            f.Option1->setValue(true);
        } else if (sounding <= Tape60) {
            f.Option2->setValue(true);
        } else if (sounding <= Tape90) {
            f.Option3->setValue(true);
        } else if (s.TiempoTotal > LongestTape) {
            // No length typed could help, so asking for one would only hold the focus in
            // Minutos: the user hears once what is too much and may delete or trim.
            tellTooLong();
        } else if (otrosMinutes * 60 < static_cast<double>(sounding)) {
            c_.boxes.show(QStringLiteral("Introduce el tiempo de la cinta."),
                          forms::Style::Exclamation, QStringLiteral("Error"));
            f.Option4->setValue(true);
            f.Minutos->setFocus();
        }
    }

    // After a change of the songs or of the tape, recording needs a new calculation.
    dropStalePlan(c_);
}

void TapeTotals::tellTooLong() {
    const std::int16_t total = c_.state.TiempoTotal;
    if (total == toldTotal_) return;
    toldTotal_ = total;
    c_.boxes.show(QStringLiteral("Las canciones no caben en ninguna cinta: duran %1 y la cinta "
                                 "mas larga, de 240 minutos, tiene %2. Sobran %3; borra o "
                                 "recorta canciones.")
                      .arg(timeText(total), timeText(LongestTape),
                           timeText(static_cast<std::int16_t>(total - LongestTape))),
                  forms::Style::Exclamation, QStringLiteral("Aviso"));
}

void TapeTotals::standardTapeChosen() {
    c_.form.Minutos->setEnabled(false);
    c_.form.Minutos->setText(QString());
    CalculaTotales(true);
}

void TapeTotals::Option1_Click() {
    standardTapeChosen();
}
void TapeTotals::Option2_Click() {
    standardTapeChosen();
}
void TapeTotals::Option3_Click() {
    standardTapeChosen();
}
void TapeTotals::Option4_Click() {
    c_.form.Minutos->setEnabled(true);
    dropStalePlan(c_);
}

void TapeTotals::Option1_GotFocus() {
    c_.form.Minutos->setEnabled(false);
    c_.form.Minutos->setText(QString());
    dropStalePlan(c_);
}

void TapeTotals::Minutos_LostFocus() {
    const double minutes = readNumber(c_.form.Minutos->text());
    if (c_.form.Minutos->enabled() && (minutes < 1 || minutes > 240)) {
        c_.boxes.show(QStringLiteral("Tiempo incorrecto, Min 1 - Max 240, Minutos"),
                      forms::Style::Exclamation, QStringLiteral("Error"));
        c_.form.Minutos->setFocus();
        return;
    }
    CalculaTotales(true);
}

}  // namespace catalogue
