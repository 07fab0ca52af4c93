/*
 * Decides whether the plan still matches the window by comparing two snapshots: the one
 * notePlanInputs stored in the state and a fresh one from planInputsNow. The comparison is
 * memberwise, so a change in any copied field makes the plan stale. dropStalePlan is more than a
 * query, since it drops the plan when they differ.
 */
#include "catalogue/plan_inputs.h"

#include "catalogue/time_values.h"

namespace catalogue {

int selectedTape(const forms::MainForm& f) {
    if (f.Option1->value()) return 1;
    if (f.Option2->value()) return 2;
    if (f.Option3->value()) return 3;
    return 4;
}

PlanInputs planInputsNow(const ProgramState& s, const forms::MainForm& f) {
    PlanInputs in;
    in.songs.reserve(static_cast<std::size_t>(s.NumCanciones));
    for (int i = 1; i <= s.NumCanciones; ++i) in.songs.push_back(s.Canciones(i));
    in.TiempoCaraA = s.TiempoCaraA;
    in.tape = selectedTape(f);
    // A box that is not in use is left unread and its field keeps the default, so text left in it
    // cannot make the plan differ.
    if (in.tape == 4) in.otrosMinutes = readNumber(f.Minutos->text());
    in.silence = f.Option6->value();
    if (in.silence) in.silenceSeconds = readNumber(f.Segundo->text());
    in.untilLimit = !f.Check1->ticked();
    if (in.untilLimit) in.limitSeconds = readNumber(f.Text1->text());
    return in;
}

void notePlanInputs(Context c) {
    c.state.planInputs = planInputsNow(c.state, c.form);
}

bool planCurrent(Context c) {
    return c.state.planInputs.has_value() && c.state.NumCaraA > 0 &&
           *c.state.planInputs == planInputsNow(c.state, c.form);
}

void dropPlan(Context c) {
    c.state.planInputs.reset();
    c.cd.setPlayEnabled(false);
    c.form.Enseña->setVisible(false);
}

bool dropStalePlan(Context c) {
    if (planCurrent(c)) return true;
    dropPlan(c);
    return false;
}

}  // namespace catalogue
