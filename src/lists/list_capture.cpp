#include "lists/list_capture.h"

#include "catalogue/plan_inputs.h"
#include "catalogue/song_deletion.h"
#include "catalogue/song_list.h"
#include "catalogue/tape_totals.h"
#include "plan/calculation_run.h"
#include "plan/plan_presentation.h"

namespace lists {

SavedList captureList(catalogue::Context c) {
    const catalogue::ProgramState& s = c.state;
    const forms::MainForm& f = c.form;
    SavedList list;
    // A disc none of whose songs is left shows no line; its track count is then moot.
    for (int d = 1; d <= s.NumCds; ++d)
        list.discs.push_back({s.DuracionCd(d), 1, s.discAlbums(d), s.discPlaces(d)});
    for (int i = 1; i <= s.NumCanciones; ++i) {
        const catalogue::Cancion& song = s.Canciones(i);
        SavedSong saved{song, false};
        if (i <= f.Lista->listCount()) {
            if (const auto facts = catalogue::lineFacts(f.Lista->line(i - 1))) {
                saved.trimmed = facts->trimmed;
                if (song.NumCd >= 1 && song.NumCd <= s.NumCds)
                    list.discs[static_cast<std::size_t>(song.NumCd - 1)].tracks = facts->tracks;
            }
        }
        list.songs.push_back(saved);
        if (s.sinIgualar.contains(catalogue::songIdentity(s, i))) list.sinIgualar.insert(i);
    }
    list.settings = {
        catalogue::selectedTape(f), f.Minutos->text(), f.Option6->value(), f.Segundo->text(),
        f.Check1->ticked(),         f.Text1->text(),   s.igualarVolumen};
    list.settings.order = s.runningOrder;
    list.objetivoLufs = s.objetivoLufs;
    list.typedTitles = keptTypedTitles(s.typedTitles, s.NumCds);
    if (catalogue::planCurrent(c)) {
        SavedPlan plan;
        for (int k = 1; k <= s.NumCanciones; ++k) plan.Orden.push_back(s.Orden(k));
        plan.NumCaraA = s.NumCaraA;
        plan.inputs = *s.planInputs;
        list.plan = std::move(plan);
    }
    return list;
}

QString ListRestore::busy() const {
    if (c_.form.Añadir->enabled()) return {};
    return QStringLiteral(
        "No se puede cambiar la lista mientras se calcula, se graba o se recorta una canción.");
}

void ListRestore::apply(const SavedList& list) {
    catalogue::ProgramState& s = c_.state;
    forms::MainForm& f = c_.form;
    deletion_.B_todas_Click();
    catalogue::dropPlan(c_);
    s.NumCaraA = 0;
    s.CancionActual = 0;
    f.Label7->setCaption(QString());
    f.Label8->setCaption(QString());

    for (const SavedDisc& disc : list.discs) {
        s.NumCds = static_cast<std::int16_t>(s.NumCds + 1);
        s.DuracionCd(s.NumCds) = disc.fingerprint;
        s.discAlbums(s.NumCds) = disc.album;
        const auto typed = static_cast<std::size_t>(s.NumCds - 1);
        s.typedTitles(s.NumCds) =
            typed < list.typedTitles.size() ? list.typedTitles[typed] : catalogue::DiscTitles{};
        s.discPlaces(s.NumCds) = disc.path;
    }
    s.sinIgualar.clear();
    for (const SavedSong& saved : list.songs) {
        s.NumCanciones = static_cast<std::int16_t>(s.NumCanciones + 1);
        s.Canciones(s.NumCanciones) = saved.song;
        if (list.sinIgualar.contains(s.NumCanciones))
            s.sinIgualar.insert(catalogue::songIdentity(s, s.NumCanciones));
        const int tracks = list.discs[static_cast<std::size_t>(saved.song.NumCd - 1)].tracks;
        f.Lista->addLine(catalogue::songLine(saved.song, tracks, saved.trimmed));
        f.Lista->setLineTip(s.NumCanciones - 1, catalogue::songTip(s, saved.song));
    }
    if (s.NumCanciones > 0) {
        f.Borrar->setEnabled(true);
        f.B_todas->setEnabled(true);
        f.Go->setEnabled(true);
        f.Recortar->setEnabled(true);
        // As after an import: Play then starts a recording, not the end of a pause.
        c_.cd.setEjectEnabled(true);
    }
    applySettings(list.settings);
    s.objetivoLufs = list.objetivoLufs;
    totals_.CalculaTotales(true);
    if (list.plan && s.NumCanciones > 0) applyPlan(*list.plan);
}

void ListRestore::applySettings(const SavedSettings& st) {
    forms::MainForm& f = c_.form;
    forms::OptionButton* const tapes[] = {f.Option1, f.Option2, f.Option3, f.Option4};
    tapes[st.tape - 1]->setValue(true);
    f.Minutos->setEnabled(st.tape == 4);
    f.Minutos->setText(st.tape == 4 ? st.minutos : QString());

    (st.silence ? f.Option6 : f.Option5)->setValue(true);
    f.Segundo->setEnabled(st.silence);
    f.Segundo->setText(st.silence ? st.segundo : QString());

    // The run keeps its own Todas/Hasta flag, which follows the box's clicks only.
    if (f.Check1->ticked() != st.todas) {
        f.Check1->setTicked(st.todas);
        run_.Check1_Click();
    }
    f.Text1->setText(st.text1);
    c_.state.igualarVolumen = st.igualarVolumen;
    c_.state.runningOrder = st.order;
}

void ListRestore::applyPlan(const SavedPlan& plan) {
    catalogue::ProgramState& s = c_.state;
    if (plan.inputs != catalogue::planInputsNow(s, c_.form)) return;
    for (std::size_t k = 0; k < plan.Orden.size(); ++k)
        s.Orden(static_cast<int>(k) + 1) = plan.Orden[k];
    s.NumCaraA = plan.NumCaraA;
    c_.form.Enseña->setVisible(true);
    // A hand order is the saved one; the others are made again from side A.
    if (s.runningOrder == catalogue::RunningOrder::AMano)
        presentation_.showKeptPlan();
    else
        presentation_.MuestraPlan();
}

}  // namespace lists
