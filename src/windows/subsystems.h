#pragma once
// The handlers of every subsystem, made by the main window with what each one touches.
// Each room's wiring (wiring_<room>.cpp) makes its objects and connects the controls'
// events to them; the rooms are wired in the order of their dependencies.

#include <memory>

namespace catalogue {
class SongList;
class TapeTotals;
class TrackImport;
class SongDeletion;
}  // namespace catalogue
namespace recording {
class PlanPosition;
class RecordingClock;
class Sequencer;
}  // namespace recording
namespace plan {
class PlanPresentation;
class CalculationRun;
}  // namespace plan
namespace trimming {
class SongTrimming;
}

namespace lists {
class ListRestore;
class ListKeeper;
}  // namespace lists
namespace forms {
class FileDialogs;
class Chooser;
}  // namespace forms

namespace cdaudio {
class CdDevice;
}

class QMenu;

namespace windows {

class MainWindow;
class MediaControl;
struct LevelsUi;
struct DeckUi;
struct TitlesUi;
class LevelMeter;

struct Subsystems {
    Subsystems();
    ~Subsystems();

    std::unique_ptr<catalogue::SongList> songList;
    std::unique_ptr<catalogue::TapeTotals> totals;
    std::unique_ptr<catalogue::TrackImport> import;
    std::unique_ptr<catalogue::SongDeletion> deletion;
    std::unique_ptr<recording::PlanPosition> position;
    std::unique_ptr<recording::RecordingClock> clock;
    std::unique_ptr<recording::Sequencer> sequencer;
    std::unique_ptr<plan::PlanPresentation> presentation;
    std::unique_ptr<plan::CalculationRun> run;
    std::unique_ptr<trimming::SongTrimming> trimming;
    std::unique_ptr<forms::FileDialogs> fileDialogs;
    std::unique_ptr<forms::Chooser> chooser;
    std::unique_ptr<lists::ListRestore> restore;
    std::unique_ptr<lists::ListKeeper> lists;
    std::unique_ptr<LevelsUi> levels;
    // "Comprobar la pletina…" on the plan grid's menu, and where it records from.
    std::unique_ptr<DeckUi> deck;
    // "Orden:" on the plan grid's menu; each of its items may change the list.
    QMenu* orderMenu = nullptr;
    // "Títulos del disco…" on the list's menu; its look-up is set by whoever provides one.
    std::unique_ptr<TitlesUi> titles;
    // The level picture's live meter; the picture owns it. Null without a player.
    LevelMeter* meter = nullptr;
};

void wireCatalogue(MainWindow& window, Subsystems& subsystems);
void wireRecording(MainWindow& window, Subsystems& subsystems);
void wirePlan(MainWindow& window, Subsystems& subsystems);
void wireTrimming(MainWindow& window, Subsystems& subsystems);
// Level matching's items on the plan grid's menu and its figures in the grid's tips;
// wired before the card, whose menu shows them.
void wireLevels(MainWindow& window, Subsystems& subsystems);
// The level picture as a meter of what is played; after the levels, whose tone it shows.
void wireMeter(MainWindow& window, Subsystems& subsystems);
// "Comprobar la pletina…" on the plan grid's menu, right after the reference tone.
void wireDeck(MainWindow& window, Subsystems& subsystems);
// "Guardar las caras como audio…" on the plan grid's menu; wired before the card, whose
// menu shows it.
void wireSides(MainWindow& window, Subsystems& subsystems);
// The cassette card's menu on the plan grid and its shortcut.
void wireCard(MainWindow& window, Subsystems& subsystems);
// Wired last: the last list is written after the other rooms' handlers have run.
void wireLists(MainWindow& window, Subsystems& subsystems);
// Joins the media control to the device: presses to the device, its states to the buttons.
void wireMediaControl(MediaControl& control, cdaudio::CdDevice& device);

}  // namespace windows
