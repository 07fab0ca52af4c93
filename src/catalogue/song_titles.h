#pragma once
// What the window shows of a song's titles beside its line, where it has the room.

#include <QString>

#include "catalogue/program_state.h"

namespace catalogue {

// "Título — Intérprete" of song number `song` (1 to NumCanciones): only the title or
// only the performer where the other is unknown; empty when neither is known, or for a
// number outside the list. The one place the window reads a song's titles from.
QString songTitles(const ProgramState& state, int song);

}  // namespace catalogue
