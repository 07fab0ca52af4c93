#pragma once
// The found plan made into the recording order and shown in the grid: side B completed
// with every song not on side A, each side ordered by disc (side A ascending, side B
// descending, so that the disc left in the drive at the end of side A is the first one
// side B needs), then the device positioned on the first planned song.

#include <QString>
#include <cstdint>

#include "catalogue/context.h"

namespace recording {
class PlanPosition;
}

namespace plan {

// "    Cd 1º            05": the blanks are where the narrow grid cell breaks the line.
QString songText(const catalogue::Cancion& song);

class PlanPresentation {
  public:
    PlanPresentation(catalogue::Context context, recording::PlanPosition& position)
        : c_(context), position_(position) {}

    // Needs a plan: Orden(1..NumCaraA) with NumCaraA >= 1.
    void MuestraPlan();

    // Stable sort of Orden(Primero..Ultimo) by the CD number of the songs.
    void OrdenaPorCd(catalogue::TablaOrden& Orden, std::int16_t Primero, std::int16_t Ultimo,
                     bool Ascendente) const;

  private:
    void layOutGrid(int rows);
    void writeCell(int row, int col, const QString& text);
    // The song's text in the cell, and its title as the cell's tip.
    void writeSong(int row, int col, const catalogue::Cancion& song);
    void completeSideB();

    catalogue::Context c_;
    recording::PlanPosition& position_;
};

}  // namespace plan
