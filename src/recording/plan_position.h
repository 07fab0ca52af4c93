#pragma once
// The recording's place in the plan: positioning the device on a planned song and
// recognising the disc that song needs by the total length of its tracks.

#include <cstdint>

#include "catalogue/context.h"

namespace recording {

class PlanPosition {
  public:
    explicit PlanPosition(catalogue::Context context) : c_(context) {}

    // Makes plan position 1 current and writes its range into the device.
    void PreparaPrimera();
    // Correcto: the disc in the drive is the disc of the current song (of the first
    // planned song while no song is current).
    void CompruebaCd(bool& Correcto);

    // A plan to record: side A is not empty and every position names a song of the list
    // whose disc was imported. Without one the media control's events have nothing to do.
    bool planReady() const;
    // Writes the current song's range into the device again, as after a disc change.
    void positionCurrent();
    // The plan position the disc check and positioning look at: the current one, or 1
    // while no song is current.
    int checkedPosition() const;
    // The song standing at a plan position.
    const catalogue::Cancion& songAt(int position) const;

    // The device range of a song: its From and To in milliseconds.
    struct Range {
        std::int32_t from = 0;
        std::int32_t to = 0;
    };
    static Range rangeOf(const catalogue::Cancion& song);

  private:
    void position(const catalogue::Cancion& song);

    catalogue::Context c_;
};

}  // namespace recording
