#include "plan/calculation_run.h"

#include <algorithm>

#include "base/control_switch.h"
#include "catalogue/plan_inputs.h"
#include "catalogue/sound_length.h"
#include "catalogue/time_values.h"
#include "plan/plan_presentation.h"

namespace plan {

namespace {

const QString Error = QStringLiteral("Error");
const QString Notice = QStringLiteral("Aviso");

}  // namespace

void CalculationRun::Go_Click() {
    if (running_) return;
    running_ = true;
    calculate();
    running_ = false;
}

void CalculationRun::Terminar_Click() {
    c_.state.Parar = true;
}

// The tick has already changed when this runs, so Hasta follows it.
void CalculationRun::Check1_Click() {
    Hasta = !Hasta;
    c_.form.Text1->setVisible(Hasta);
    c_.form.Check1->setCaption(Hasta ? QStringLiteral("&Hasta") : QStringLiteral("&Todas"));
    catalogue::dropStalePlan(c_);
}

// Touching the silence choice invalidates the plan for recording until the next run.
void CalculationRun::Option5_GotFocus() {
    c_.form.Segundo->setEnabled(false);
    c_.form.Segundo->setText(QString());
    c_.cd.setPlayEnabled(false);
    catalogue::dropStalePlan(c_);
}

void CalculationRun::Option6_GotFocus() {
    c_.form.Segundo->setEnabled(true);
    c_.cd.setPlayEnabled(false);
    catalogue::dropStalePlan(c_);
}

void CalculationRun::planInputChanged() {
    catalogue::dropStalePlan(c_);
}

// Another silence than the plan's, or none, makes the plan stale whether or not the
// value is then refused.
void CalculationRun::Segundo_LostFocus() {
    catalogue::dropStalePlan(c_);
    forms::TextBox& segundo = *c_.form.Segundo;
    if (!segundo.enabled()) return;
    const double seconds = catalogue::readNumber(segundo.text());
    if (seconds < 1 || seconds > 60) {
        refuse(QStringLiteral("Tiempo incorrecto, Min 1 - Max 60, Segundos"));
        segundo.setFocus();
    }
}

bool CalculationRun::deferClose() {
    if (!running_) return false;
    c_.state.Parar = true;
    closePending_ = true;
    return true;
}

bool CalculationRun::takePendingClose() {
    const bool pending = closePending_;
    closePending_ = false;
    return pending;
}

void CalculationRun::calculate() {
    catalogue::ProgramState& s = c_.state;
    forms::MainForm& f = c_.form;
    f.Terminar->setEnabled(true);
    f.Terminar->setFocus();
    f.Enseña->setVisible(false);
    // Whatever this run finds, the plan before it is not recorded any more.
    s.planInputs.reset();
    c_.cd.setPlayEnabled(false);
    c_.cd.setTimeFormat(cdaudio::format::Milliseconds);
    s.EnMarcha = true;
    forms::AlternaControles(f, forms::BusyMode::Whole);
    f.Label7->setCaption(QString());
    c_.yielder.yield();
    // A close asked for during the yield: nobody is left to read a settings error.
    if (closePending_) {
        backToIdle();
        return;
    }
    s.HoraComienzo = catalogue::startInstant(c_.clock.now());

    // Whether every song fits on side A is a matter of their real lengths: their whole
    // seconds, rounded down, can hold less than they sound.
    std::int64_t Mejor = NoPlan;
    if (catalogue::totalFrames(s) >= catalogue::secondsToFrames(s.TiempoCaraA) ||
        f.Option6->value()) {
        if (!settingsValid()) {
            backToIdle();
            return;
        }
        Mejor = search();
    } else {
        Mejor = planWithoutSearch();
    }

    s.Transcurrido = static_cast<float>(catalogue::elapsedSince(s.HoraComienzo, c_.clock.now()));
    f.Label8->setCaption(catalogue::elapsedText(s.Transcurrido));
    showOutcome(Mejor);
    backToIdle();
}

// The minutes are checked before the seconds; only the first fault is reported.
bool CalculationRun::settingsValid() {
    const forms::MainForm& f = c_.form;
    if (f.Option4->value()) {
        const double minutes = catalogue::readNumber(f.Minutos->text());
        if (!(minutes > 0) || !(minutes < 241)) {
            refuse(QStringLiteral("Tiempo de cinta incorrecto"));
            return false;
        }
    }
    if (f.Option6->value()) {
        const double seconds = catalogue::readNumber(f.Segundo->text());
        if (!(seconds > 0) || !(seconds < 61)) {
            refuse(QStringLiteral("Espacio entre canciones incorrecto"));
            return false;
        }
    }
    return true;
}

std::int64_t CalculationRun::search() {
    forms::Window& window = *c_.form.window;
    window.setBusyPointer(true);
    const SearchResult result = c_.form.Option5->value()
                                    ? BuscaSinSilencio(c_.state, *this, memory_)
                                    : BuscaConSilencio(c_.state, *this, memory_);
    window.setBusyPointer(false);
    return result.Mejor;
}

// Every song fits on side A and no silence is wanted: the song table's order is the plan.
std::int64_t CalculationRun::planWithoutSearch() {
    catalogue::ProgramState& s = c_.state;
    for (int i = 1; i <= s.NumCanciones; ++i) s.Orden(i) = static_cast<std::int16_t>(i);
    s.NumCaraA = s.NumCanciones;
    return 0;
}

void CalculationRun::showOutcome(std::int64_t Mejor) {
    if (Mejor != NoPlan) {
        c_.form.Enseña->setVisible(true);
        presentation_.MuestraPlan();
        return;
    }
    // A run stopped because the window is closing has nobody left to tell.
    if (closePending_) return;
    if (c_.state.Parar)
        c_.boxes.show(QStringLiteral("El calculo termino antes de tiempo."),
                      forms::Style::Exclamation, Notice);
    else
        c_.boxes.show(QStringLiteral("La cinta es demasiado corta."), forms::Style::Exclamation,
                      Error);
}

void CalculationRun::backToIdle() {
    c_.state.Parar = false;
    c_.form.Terminar->setEnabled(false);
    forms::AlternaControles(c_.form, forms::BusyMode::Whole);
}

void CalculationRun::refuse(const QString& text) {
    c_.boxes.show(text, forms::Style::Exclamation, Error);
}

double CalculationRun::silenceSeconds() {
    return catalogue::readNumber(c_.form.Segundo->text());
}

bool CalculationRun::untilLimit() {
    return !c_.form.Check1->ticked();
}

double CalculationRun::limitSeconds() {
    return catalogue::readNumber(c_.form.Text1->text());
}

// What is really left on each side, rounded down to the second.
void CalculationRun::showCandidate(std::int64_t freeA, std::int64_t freeB) {
    const auto seconds = [](std::int64_t frames) {
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(catalogue::framesToSecondsDown(frames), INT32_MIN, INT32_MAX));
    };
    c_.form.Label7->setCaption(QStringLiteral("A: ") + catalogue::timeText(seconds(freeA)) +
                               QStringLiteral("    B: ") + catalogue::timeText(seconds(freeB)));
}

// While minimized, the caption is all the user sees of the run, so it carries the time.
void CalculationRun::progressRefresh() {
    catalogue::ProgramState& s = c_.state;
    forms::Window& window = *c_.form.window;
    s.Transcurrido = static_cast<float>(catalogue::elapsedSince(s.HoraComienzo, c_.clock.now()));
    if (!window.minimized()) {
        if (window.caption() == s.TituloVentana)
            c_.form.Label8->setCaption(catalogue::elapsedText(s.Transcurrido));
        else
            window.setCaption(s.TituloVentana);
    } else {
        window.setCaption(QStringLiteral("Grabeta : ") +
                          catalogue::compactElapsedText(s.Transcurrido));
    }
    c_.yielder.yield();
}

void CalculationRun::yieldEvents() {
    c_.yielder.yield();
}

}  // namespace plan
