#include "plan/plan_presentation.h"

#include "catalogue/plan_inputs.h"
#include "catalogue/song_list.h"
#include "catalogue/time_values.h"
#include "recording/plan_position.h"

namespace plan {

namespace {

// Widths and heights in twips. The first column is as wide as the cassette picture
// (Picture31, 495 twips) that sits in the grid's corner cell.
constexpr int CassettePictureWidth = 495;
constexpr int SideColumnWidth = 400;
constexpr int SongRowHeight = 800;

using EnCaraATable = forms::FixedTable<bool, catalogue::MaxCanciones>;

}  // namespace

QString songText(const catalogue::Cancion& song) {
    return QStringLiteral("    Cd ") + catalogue::plainNumber(song.NumCd) +
           QStringLiteral("º            ") + catalogue::twoDigits(song.Pista);
}

void PlanPresentation::MuestraPlan() {
    catalogue::ProgramState& s = c_.state;
    c_.cd.setPlayEnabled(true);
    catalogue::notePlanInputs(c_);

    const int sideA = s.NumCaraA;
    const int sideB = s.NumCanciones - s.NumCaraA;
    layOutGrid(sideB > sideA ? sideB + 1 : sideA + 1);

    OrdenaPorCd(s.Orden, 1, s.NumCaraA, true);
    for (int k = 1; k <= s.NumCaraA; ++k) {
        writeSong(k, 1, s.Canciones(s.Orden(k)));
    }

    completeSideB();
    for (int k = s.NumCaraA + 1; k <= s.NumCanciones; ++k) {
        writeSong(k - s.NumCaraA, 2, s.Canciones(s.Orden(k)));
    }

    position_.PreparaPrimera();
}

// Rows, columns, sizes, the side titles and the row numbers; every song cell emptied.
void PlanPresentation::layOutGrid(int rows) {
    forms::Grid& grid = *c_.form.Enseña;
    grid.setRows(rows);
    grid.setCols(3);
    grid.setColWidth(1, SideColumnWidth);
    grid.setColWidth(2, SideColumnWidth);
    grid.setColWidth(0, CassettePictureWidth);

    writeCell(0, 1, QStringLiteral("Cara A"));
    writeCell(0, 2, QStringLiteral("Cara B"));
    for (int r = 1; r < rows; ++r) {
        writeCell(r, 1, QString());
        c_.form.Enseña->setTip(QString());
        writeCell(r, 2, QString());
        c_.form.Enseña->setTip(QString());
    }
    for (int r = 1; r < rows; ++r) {
        grid.setRowHeight(r, SongRowHeight);
        writeCell(r, 0, QStringLiteral("        ") + catalogue::plainNumber(r));
    }
}

void PlanPresentation::writeCell(int row, int col, const QString& text) {
    forms::Grid& grid = *c_.form.Enseña;
    grid.setRow(row);
    grid.setCol(col);
    grid.setText(text);
}

void PlanPresentation::writeSong(int row, int col, const catalogue::Cancion& song) {
    writeCell(row, col, songText(song));
    c_.form.Enseña->setTip(catalogue::songTip(c_.state, song));
}

// Side B: every song not on side A, in song-table order, then ordered by disc
// descending.
void PlanPresentation::completeSideB() {
    catalogue::ProgramState& s = c_.state;
    EnCaraATable enCaraA;
    for (int k = 1; k <= s.NumCaraA; ++k) enCaraA(s.Orden(k)) = true;

    int j = s.NumCaraA;
    for (int i = 1; i <= s.NumCanciones; ++i) {
        if (!enCaraA(i)) s.Orden(++j) = static_cast<std::int16_t>(i);
    }
    OrdenaPorCd(s.Orden, static_cast<std::int16_t>(s.NumCaraA + 1), static_cast<std::int16_t>(j),
                false);
}

// Neighbours only, and never equal keys, so songs of one disc keep their order.
void PlanPresentation::OrdenaPorCd(catalogue::TablaOrden& Orden, std::int16_t Primero,
                                   std::int16_t Ultimo, bool Ascendente) const {
    const catalogue::TablaCanciones& canciones = c_.state.Canciones;
    for (int i = Primero + 1; i <= Ultimo; ++i) {
        for (int j = Ultimo; j >= i; --j) {
            const int before = canciones(Orden(j - 1)).NumCd;
            const int after = canciones(Orden(j)).NumCd;
            if (Ascendente ? before > after : before < after) std::swap(Orden(j - 1), Orden(j));
        }
    }
}

}  // namespace plan
