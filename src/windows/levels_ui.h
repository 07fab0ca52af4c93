#pragma once
// The window's side of level matching: what is known of the songs' levels, the analysis
// under its progress dialog, the box that ends it, and the reference tone's box.

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "base/seams.h"
#include "catalogue/program_state.h"
#include "levels/level_cache.h"
#include "levels/song_levels.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;

namespace cdaudio {
class DiscChanger;
class PcmPlayer;
}  // namespace cdaudio

namespace windows {

class MainWindow;

struct LevelsUi {
    LevelsUi();
    ~LevelsUi();

    levels::SongLevels known;
    std::unique_ptr<levels::LevelCache> cache;
    int threads = 1;
    // Where the discs are read from: the device's changer. Nothing where the device has
    // none (then no analysis can run).
    std::function<cdaudio::DiscChanger*()> changer;
    // The player the tone sounds through: the device's, on the output the user chose.
    // Nothing where the device has none.
    std::function<cdaudio::PcmPlayer*()> player;

    QAction* igualar = nullptr;
    QAction* analizar = nullptr;
    QAction* tono = nullptr;
    // "No igualar esta canción" on the song list's menu, for the song it opened on.
    QAction* sinIgualar = nullptr;
    int menuSong = 0;
    // Called when the target or a song's matching changed, so the list is written.
    std::function<void()> listChanged;
    // Called once the reference tone sounds (the level meter shows it).
    std::function<void()> toneStarted;
};

// Whether the window is free for level work: a list, and no calculation, recording
// (paused or not) or trim holding its buttons. EnMarcha alone does not say it: it stays
// set between a calculation and the first Play, and is cleared while a recording pauses.
bool levelsFree(MainWindow& window);

// Measures the songs of the window's list that are not yet known, under a progress
// dialog with "Cancelar", and tells the outcome in a box. true when afterwards every song
// of the list is measured. Never while a recording runs.
// showFigures: the box with the target and the figures at the end (not when a recording
// waits for the measure to start).
bool analyseLevels(MainWindow& window, LevelsUi& ui, bool showFigures = true);

// Takes the figures of the list's songs that the cache knows, reading nothing from the
// discs; true when afterwards every song of the list is measured.
bool levelsFromCache(MainWindow& window, LevelsUi& ui);

// As a recording starts with "Igualar volumen" on: the figures the cache has, and when a
// song is still not measured, a box that offers "Medir ahora" (the analysis, then the
// matched recording), "Grabar sin igualar" and "Cancelar". false: the recording does not
// start (cancelled, or the analysis did not end with every song measured).
bool readyGains(MainWindow& window, LevelsUi& ui);

// The box of a running reference tone: what to do with the deck, the tone's level, and
// "Parar". The tone sounds while the box is open and stops when it closes.
class ToneDialog : public QDialog {
    Q_OBJECT
  public:
    ToneDialog(double levelDbfs, bool matched, cdaudio::PcmPlayer* player,
               forms::MessageBoxes& boxes, QWidget* parent = nullptr);
    ~ToneDialog() override;

    // Starts the tone; false (with a box) when no output opens.
    bool startTone();
    bool sounding() const;
    QLabel& text() { return *text_; }
    QPushButton& stopButton() { return *stop_; }
    // "Volumen de la salida «…»: 100 %", hidden where the output's volume is not known.
    QLabel& outputVolume() { return *outputVolume_; }

  protected:
    void done(int result) override;

  private:
    void stopTone();
    void showOutputVolume();

    double levelDbfs_;
    cdaudio::PcmPlayer* player_;
    forms::MessageBoxes& boxes_;
    QLabel* text_ = nullptr;
    QLabel* outputVolume_ = nullptr;
    QPushButton* stop_ = nullptr;
};

// The box that ends an analysis: the target as "Objetivo:" in LUFS (the default marked,
// another typed by hand), the songs that stay below it and by how much, the song that
// would have set the target were no song allowed below it, and what LUFS and dBTP mean.
// The figures follow the target as it is typed; "Aceptar" keeps it.
class LevelsBox : public QDialog {
    Q_OBJECT
  public:
    // describe gives the box's figures for a target (empty: the default).
    LevelsBox(const QString& headline, const levels::GainPlan& plan,
              std::function<QString(std::optional<double>)> describe, QWidget* parent = nullptr);

    // What the user chose: empty for the default target.
    std::optional<double> chosen() const;
    void choose(std::optional<double> targetLufs);

    QLabel& figures() { return *figures_; }
    // The quiet runs inside the songs (a line under the figures; none when empty).
    void setQuietRuns(const QString& text);
    QLabel& quietRuns() { return *quiet_; }
    QLabel& plainWords() { return *plain_; }
    QDoubleSpinBox& target() { return *target_; }
    QCheckBox& byDefault() { return *default_; }
    QPushButton& acceptButton() { return *accept_; }
    // Everything the box says, its lines in order, for a look from outside.
    QString text() const;

  private:
    void refresh();

    std::function<QString(std::optional<double>)> describe_;
    double defaultLufs_;
    QLabel* headline_ = nullptr;
    QDoubleSpinBox* target_ = nullptr;
    QCheckBox* default_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* quiet_ = nullptr;
    QLabel* plain_ = nullptr;
    QPushButton* accept_ = nullptr;
};

// Which songs of the list hold a quiet run inside them where a deck's music search would
// stop, and where; or that none does. Songs measured before the runs were tell so.
QString quietRunsText(const catalogue::ProgramState& state, const levels::SongLevels& known);

// What LUFS and dBTP mean, in one line for a person who sets a deck by its needles.
QString plainWordsText();

// "No igualar esta canción" on the song list's menu (wired with the list's menu, before
// the menu shows itself, so the item shows the song it opened on).
void wireSongMenu(MainWindow& window, LevelsUi& ui, QMenu& menu);

// The reference tone for the window's tape: measured first where it is not yet; nothing
// while a recording runs.
void openTone(MainWindow& window, LevelsUi& ui);

}  // namespace windows
