#pragma once
// The found plan made into the recording order and shown in the grid: side B completed
// with every song not on side A, each side ordered by disc (side A ascending, side B
// descending, so that the disc left in the drive at the end of side A is the first one
// side B needs), then the device positioned on the first planned song. The running order
// may instead follow the song list, or the user's hand: the sides keep their songs.

#include <QString>
#include <cstdint>
#include <vector>

#include "catalogue/context.h"

namespace recording {
class PlanPosition;
}

namespace plan {

// "    Cd 1º            05": the blanks are where the narrow grid cell breaks the line.
QString songText(const catalogue::Cancion& song);

// How often the disc changes from one song of a plan order to the next, the tape turn
// included: the disc prompts a recording of it asks for after its first song.
int discChanges(const catalogue::ProgramState& state, const std::vector<std::int16_t>& order);

class PlanPresentation {
  public:
    PlanPresentation(catalogue::Context context, recording::PlanPosition& position)
        : c_(context), position_(position) {}

    // Needs a plan: Orden(1..NumCaraA) with NumCaraA >= 1.
    void MuestraPlan();

    // Stable sort of Orden(Primero..Ultimo) by the CD number of the songs.
    void OrdenaPorCd(catalogue::TablaOrden& Orden, std::int16_t Primero, std::int16_t Ultimo,
                     bool Ascendente) const;

    // Lays out the plan in Orden(1..NumCanciones) as it stands, each side in its order: a
    // hand order brought back with a list. Needs a plan whose Orden holds every song once.
    void showKeptPlan();

    // The running order chosen. With a plan shown, the sides are laid out again in it and
    // the first song positioned: by disc and as in the list from side A as the search
    // placed it; by hand, from the order shown.
    void showOrder(catalogue::RunningOrder order);

    // The plan order a running order would give the plan shown now; Orden itself when
    // none has been shown.
    std::vector<std::int16_t> orderFor(catalogue::RunningOrder order) const;

    // By hand: the song in row `from` of a side (1 for A, 2 for B) moves to row `to` of the
    // same side, the songs between closing up. Returns whether the order changed.
    bool moveSong(int side, int from, int to);

    // A plan laid out by this presentation is in the grid and still the window's.
    bool planShown() const;

  private:
    void showSides();
    std::vector<std::int16_t> currentOrder() const;
    void layOutGrid(int rows);
    void writeCell(int row, int col, const QString& text);
    // The song's text in the cell, and its title as the cell's tip.
    void writeSong(int row, int col, const catalogue::Cancion& song);
    void completeSideB();

    catalogue::Context c_;
    recording::PlanPosition& position_;
    // Side A as the search placed it, for the orders made from it.
    std::vector<std::int16_t> placed_;
};

}  // namespace plan
