/*
 * Deletes songs by marking them in the table, closing the gaps and then removing the same lines
 * from Lista, so that line n goes on showing song n + 1. The totals are recomputed once table and
 * list agree again. A list left empty goes through the same reset as deleting everything.
 */
#include "catalogue/song_deletion.h"

#include <vector>

namespace catalogue {

namespace {}

void SongDeletion::Borrar_Click() {
    forms::ListBox& lista = *c_.form.Lista;
    if (lista.listIndex() == -1) return;
    std::vector<int> removed;
    removed.reserve(static_cast<std::size_t>(c_.state.NumCanciones));
    for (int line = 0; line < lista.listCount() && line < c_.state.NumCanciones; ++line) {
        if (!lista.selected(line)) continue;
        c_.state.Canciones(line + 1).Segundos = -1;
        removed.push_back(line);
    }
    // A current line with nothing selected deletes nothing, so the tape chosen and the
    // plan stay as they are.
    if (removed.empty()) return;
    // Has to come before CalculaTotales, which would add each -1 mark to the total.
    CompactaCanciones();
    // Highest first, so that the lower line numbers stay valid.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) lista.removeLine(*it);
    // With false the tape in use is not kept for still fitting: the choice is made again from the
    // new total.
    totals_.CalculaTotales(false);
    c_.form.Enseña->setVisible(false);
    // Runs last because it blanks the captions CalculaTotales has just written.
    if (c_.state.NumCanciones == 0) B_todas_Click();
}

void SongDeletion::CompactaCanciones() {
    ProgramState& s = c_.state;
    int kept = 0;
    for (int i = 1; i <= s.NumCanciones; ++i) {
        if (s.Canciones(i).Segundos == -1) continue;
        ++kept;
        // kept never passes i, so no song is overwritten before it is read. With song 2 of 4
        // marked, 3 moves to 2, 4 moves to 3 and the count becomes 3.
        if (kept != i) s.Canciones(kept) = s.Canciones(i);
    }
    s.NumCanciones = static_cast<std::int16_t>(kept);
}

void SongDeletion::B_todas_Click() {
    c_.form.Lista->clear();
    c_.state.NumCanciones = 0;
    c_.state.NumCds = 0;
    c_.form.Label2->setCaption(QString());
    c_.form.Label5->setCaption(QString());
    c_.form.Label9->setCaption(QString());
    DesactivaBotones();
}

void SongDeletion::DesactivaBotones() {
    c_.form.Borrar->setEnabled(false);
    c_.form.B_todas->setEnabled(false);
    c_.form.Go->setEnabled(false);
    c_.form.Recortar->setEnabled(false);
    c_.cd.setPlayEnabled(false);
    c_.cd.setStopEnabled(false);
    c_.cd.setPauseEnabled(false);
    c_.form.Enseña->setVisible(false);
}

void SongDeletion::Lista_KeyDown(int KeyCode, int /*Shift*/) {
    if (KeyCode == forms::key::Delete && c_.form.Borrar->enabled()) Borrar_Click();
}

}  // namespace catalogue
