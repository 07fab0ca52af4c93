/*
 * Turns the side A selection held in Orden into a full recording order and draws it in the grid.
 * Slots 1 to NumCaraA of Orden are side A and the rest, up to NumCanciones, side B; the cells are
 * written from those slots, and each layout ends by positioning the first song again. placed_
 * keeps side A as it stood when the plan was taken over, so a later change of running order starts
 * from that copy and not from an already rearranged Orden. Hand moves change Orden alone, so
 * choosing another order afterwards drops them.
 */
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
    // Must be copied before side A is sorted below: orderFor rebuilds the other orders from it,
    // and its size is the check that it still belongs to this plan.
    placed_.assign(static_cast<std::size_t>(s.NumCaraA), 0);
    for (int k = 1; k <= s.NumCaraA; ++k) placed_[static_cast<std::size_t>(k - 1)] = s.Orden(k);

    if (s.runningOrder == catalogue::RunningOrder::ComoEnLaLista) {
        const std::vector<std::int16_t> order = orderFor(s.runningOrder);
        for (std::size_t k = 0; k < order.size(); ++k) s.Orden(static_cast<int>(k) + 1) = order[k];
        showSides();
        return;
    }
    // By disc; a hand order starts from it.
    const int sideA = s.NumCaraA;
    const int sideB = s.NumCanciones - s.NumCaraA;
    // One row for the titles plus the longer side: with 5 songs on A and 7 on B the grid gets 8
    // rows, and rows 6 and 7 of side A stay blank.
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

// Orden is left untouched. Side A as kept becomes the new starting point, so a later order by disc
// breaks ties between songs of one disc by this arrangement.
void PlanPresentation::showKeptPlan() {
    catalogue::ProgramState& s = c_.state;
    c_.cd.setPlayEnabled(true);
    catalogue::notePlanInputs(c_);
    placed_.assign(static_cast<std::size_t>(s.NumCaraA), 0);
    for (int k = 1; k <= s.NumCaraA; ++k) placed_[static_cast<std::size_t>(k - 1)] = s.Orden(k);
    showSides();
}

void PlanPresentation::showOrder(catalogue::RunningOrder order) {
    catalogue::ProgramState& s = c_.state;
    const std::vector<std::int16_t> arranged = orderFor(order);
    s.runningOrder = order;
    // The choice is recorded even with no plan shown, so the next MuestraPlan follows it; only the
    // relayout is skipped.
    if (!planShown()) return;
    for (std::size_t k = 0; k < arranged.size(); ++k)
        s.Orden(static_cast<int>(k) + 1) = arranged[k];
    showSides();
}

std::vector<std::int16_t> PlanPresentation::orderFor(catalogue::RunningOrder order) const {
    const catalogue::ProgramState& s = c_.state;
    // Without a placing whose size matches NumCaraA the sides can't be rebuilt, so Orden is
    // returned as it stands. A hand order takes the same path because it starts from what is
    // shown.
    if (order == catalogue::RunningOrder::AMano || placed_.empty() ||
        static_cast<int>(placed_.size()) != s.NumCaraA)
        return currentOrder();
    // Side A from its placing, side B every other song in song-table order.
    catalogue::TablaOrden arranged;
    EnCaraATable enCaraA;
    int j = 0;
    for (const std::int16_t song : placed_) {
        arranged(++j) = song;
        enCaraA(song) = true;
    }
    for (int i = 1; i <= s.NumCanciones; ++i) {
        if (!enCaraA(i)) arranged(++j) = static_cast<std::int16_t>(i);
    }
    const auto sideA = static_cast<std::int16_t>(s.NumCaraA);
    const auto last = static_cast<std::int16_t>(j);
    if (order == catalogue::RunningOrder::PorDisco) {
        OrdenaPorCd(arranged, 1, sideA, true);
        OrdenaPorCd(arranged, static_cast<std::int16_t>(sideA + 1), last, false);
    } else {
        // Side B is in list order already; side A is put into it.
        for (int i = 2; i <= sideA; ++i) {
            // Insertion sort by song number: 7, 3, 5 becomes 3, 7, 5 and then 3, 5, 7.
            for (int k = i; k > 1 && arranged(k - 1) > arranged(k); --k)
                std::swap(arranged(k - 1), arranged(k));
        }
    }
    std::vector<std::int16_t> result;
    result.reserve(static_cast<std::size_t>(j));
    for (int k = 1; k <= j; ++k) result.push_back(arranged(k));
    return result;
}

bool PlanPresentation::moveSong(int side, int from, int to) {
    catalogue::ProgramState& s = c_.state;
    if (s.runningOrder != catalogue::RunningOrder::AMano || !planShown()) return false;
    const int first = side == 1 ? 1 : s.NumCaraA + 1;
    const int count = side == 1 ? s.NumCaraA : s.NumCanciones - s.NumCaraA;
    if ((side != 1 && side != 2) || from < 1 || to < 1 || from > count || to > count || from == to)
        return false;
    // Grid rows become slots of Orden: with 5 songs on side A, moving row 1 of side B to row 3
    // gives a = 6 and b = 8. Songs in slots 7 and 8 shift to 6 and 7, and the moved one lands in
    // 8.
    const int a = first + from - 1;
    const int b = first + to - 1;
    const std::int16_t moving = s.Orden(a);
    // The copying runs from the vacated slot towards the target, so each song is read before its
    // slot is overwritten.
    if (a < b) {
        for (int k = a; k < b; ++k) s.Orden(k) = s.Orden(k + 1);
    } else {
        for (int k = a; k > b; --k) s.Orden(k) = s.Orden(k - 1);
    }
    s.Orden(b) = moving;
    showSides();
    return true;
}

bool PlanPresentation::planShown() const {
    return c_.form.Enseña->visible() && catalogue::planCurrent(c_) &&
           static_cast<int>(placed_.size()) == c_.state.NumCaraA;
}

std::vector<std::int16_t> PlanPresentation::currentOrder() const {
    const catalogue::ProgramState& s = c_.state;
    std::vector<std::int16_t> order;
    order.reserve(static_cast<std::size_t>(s.NumCanciones));
    for (int k = 1; k <= s.NumCanciones; ++k) order.push_back(s.Orden(k));
    return order;
}

// Both sides from Orden as it stands, then the first song positioned.
void PlanPresentation::showSides() {
    const catalogue::ProgramState& s = c_.state;
    const int sideA = s.NumCaraA;
    const int sideB = s.NumCanciones - s.NumCaraA;
    layOutGrid(sideB > sideA ? sideB + 1 : sideA + 1);
    for (int k = 1; k <= s.NumCaraA; ++k) writeSong(k, 1, s.Canciones(s.Orden(k)));
    for (int k = s.NumCaraA + 1; k <= s.NumCanciones; ++k)
        writeSong(k - s.NumCaraA, 2, s.Canciones(s.Orden(k)));
    position_.PreparaPrimera();
}

int discChanges(const catalogue::ProgramState& state, const std::vector<std::int16_t>& order) {
    int changes = 0;
    // Starts at the second song, so an empty or one-song order gives 0. Discs 1, 1, 2, 2, 1 give 2
    // changes.
    for (std::size_t k = 1; k < order.size(); ++k) {
        if (state.Canciones(order[k]).NumCd != state.Canciones(order[k - 1]).NumCd) ++changes;
    }
    return changes;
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

// Leaves the grid's current cell on the one written; the setTip calls that follow rely on this.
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

    // With 5 songs and side A holding 4 and 2, slots 3 to 5 receive 1, 3, 5. If those are on discs
    // 1, 2, 2, the descending sort makes them 3, 5, 1.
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
    // Each pass runs from the end and settles one more slot at the front: discs 3, 1, 2 ascending
    // become 1, 3, 2, then 1, 2, 3. A range of one song or none, such as an empty side B, is left
    // alone.
    for (int i = Primero + 1; i <= Ultimo; ++i) {
        for (int j = Ultimo; j >= i; --j) {
            const int before = canciones(Orden(j - 1)).NumCd;
            const int after = canciones(Orden(j)).NumCd;
            if (Ascendente ? before > after : before < after) std::swap(Orden(j - 1), Orden(j));
        }
    }
}

}  // namespace plan
