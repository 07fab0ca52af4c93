#pragma once
// Songs put straight into the main window's list, with lengths chosen by the test (an
// import could not give a song a length in milliseconds below its whole seconds).

#include <vector>

#include "catalogue/program_state.h"
#include "support/main_window_harness.h"

namespace support {

struct SongSpec {
    std::int16_t seconds = 0;
    std::int32_t lengthMs = 0;  // 0: exactly the whole seconds
    std::int32_t positionMs = 2000;
};

// Makes the songs CD 1's tracks 1..n, one line each, enables the song buttons and runs
// the totals, as an import of one disc leaves the window.
void addSongs(MainWindowHarness& h, const std::vector<SongSpec>& songs);

// Makes line `row` the current line and the only selected one.
void selectOnly(MainWindowHarness& h, int row);

}  // namespace support
