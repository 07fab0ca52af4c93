#pragma once
// A main window with a plan set up as the plan presentation leaves it, and readings of
// the recording display as the user sees it.

#include <QString>
#include <utility>
#include <vector>

#include "support/main_window_harness.h"

namespace recording {
class PlanPosition;
class RecordingClock;
class Sequencer;
}  // namespace recording

namespace recording_support {

// A planned song: its CD number and track.
struct Planned {
    int cd;
    int track;
};

struct RecordingHarness : support::MainWindowHarness {
    std::vector<doubles::FakeDisc> discs;

    // Imports the planned tracks of the discs (CD numbers from 1) without the drive, lays
    // the plan out in the given order with numCaraA songs on side A, positions the first song and
    // enables Play, as a finished calculation does. trimStartMs shortens the first planned song at
    // its start.
    void setUpPlan(const std::vector<doubles::FakeDisc>& discsToImport,
                   const std::vector<Planned>& order, int numCaraA, int trimStartMs = 0);
    // Selects "&Parada" with the given seconds, or "&Ninguno" when empty.
    void chooseSilence(const QString& seconds);

    recording::PlanPosition& position();
    recording::RecordingClock& clock();
    recording::Sequencer& sequencer();

    void insertDisc(int cd) { this->cd.insert(discs.at(static_cast<std::size_t>(cd - 1))); }
    // The range of a disc's track as the plan plays it (untrimmed).
    std::pair<int, int> rangeOf(int cdNumber, int track) const;

    void press(cdaudio::Button button);
    // The running play reaches its end; its Done is delivered.
    void endPlay(int code = cdaudio::notify::Successful, const QString& error = {});
    // Seconds pass with Timer1 ticking each second.
    void tickFor(int seconds);

    // "012:07" from the clock's digit pictures ("_" for an empty one).
    QString clockReading();
    // "1-07" from the song display.
    QString songReading();
    // The number of the one animation frame shown (27..30), 0 when none, -1 when several.
    int frameShown();
    // The lines of Lista that are selected.
    std::vector<int> selectedLines();
    bool controlsSwitched();
};

}  // namespace recording_support
