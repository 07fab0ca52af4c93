#pragma once
// "Títulos del disco…" on the song list's menu: the dialog where a disc's album, its
// performer and each track's title and performer are typed, or taken from a look-up in
// MusicBrainz, and the menu item that opens it for the CD of the current line.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

#include "base/seams.h"
#include "catalogue/disc_titles.h"
#include "cdaudio/disc_source.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace windows {

class MainWindow;

// Picks one of several lines: its index, or -1 when the user gives up.
using LineChooser =
    std::function<int(const QString& title, const QString& text, const QStringList& lines)>;

class TitlesDialog : public QDialog {
    Q_OBJECT
  public:
    // The disc's titles as they start (shownTitles), a row per track. Messages go
    // through the boxes, a choice among releases through choose.
    TitlesDialog(int cd, const catalogue::DiscTitles& shown, forms::MessageBoxes& boxes,
                 LineChooser choose, QWidget* parent = nullptr);

    // What "Buscar en MusicBrainz" asks: the look-up, and where the disc's table of
    // contents comes from (empty when the disc cannot be read now). Without a look-up the
    // button stays disabled and its tip says why.
    void setLookup(catalogue::TitlesLookup lookup,
                   std::function<std::vector<cdaudio::TrackInfo>(int cd)> tocOf);

    // Where "Buscar los títulos al añadir un disco sin títulos" is remembered: the box
    // shows the setting and a click on it writes it at once (a failure is told). Without
    // a path, or without a look-up, the box is disabled.
    void setLookUpSetting(const QString& path);

    // The titles as typed now, tidied (tidiedTitles) and cut to what a list keeps.
    catalogue::DiscTitles titles() const;

    // What the button does: the look-up, a choice among its releases, and the titles of
    // the one chosen in the fields, after asking when they would replace text.
    void search();
    // Puts a release's titles into the fields: its tracks onto the disc's audio tracks in
    // order (all tracks when the table of contents is not known). A text the release
    // lacks leaves the field as it is; before any text in the fields is replaced the
    // user is asked, and No leaves everything (false).
    bool takeTitles(const catalogue::DiscTitles& found, const std::vector<cdaudio::TrackInfo>& toc);

    QLineEdit& albumEdit() { return *album_; }
    QLineEdit& performerEdit() { return *performer_; }
    QTableWidget& table() { return *table_; }
    QPushButton& searchButton() { return *search_; }
    QCheckBox& lookUpWhenAddedBox() { return *whenAdded_; }
    QPushButton& acceptButton() { return *accept_; }
    QPushButton& cancelButton() { return *cancel_; }

    // "Aceptar" takes the cell being typed into too.
    void done(int result) override;

  private:
    // What a cell's open editor holds goes into the cell (a click on a button of a
    // window that is not active leaves the editor open).
    void commitEdits();
    QString cell(int row, int col) const;
    void setCell(int row, int col, const QString& text);

    int cd_;
    forms::MessageBoxes& boxes_;
    LineChooser choose_;
    catalogue::TitlesLookup lookup_;
    std::function<std::vector<cdaudio::TrackInfo>(int)> tocOf_;
    QLineEdit* album_;
    QLineEdit* performer_;
    QTableWidget* table_;
    QPushButton* search_;
    QPushButton* accept_;
    QPushButton* cancel_;
    QCheckBox* whenAdded_;
    QString settingPath_;
};

// What the menu item needs beyond the window: the look-up (none by default), where the
// tables of contents come from (the device's changer by default), the chooser of a CD or
// a release (ChoiceDialog by default), and the file of the setting that looks a disc up
// as it is added (titles::lookUpSettingPath() by default).
struct TitlesUi {
    QAction* action = nullptr;
    catalogue::TitlesLookup lookup;
    std::function<std::vector<cdaudio::TrackInfo>(int cd)> tocOf;
    LineChooser choose;
    QString settingPath;
};

// Whether a CD number's disc has no titles at all: none typed, and none of its own
// (CD-Text, a cue sheet, tags) for any of its songs.
bool discWithoutTitles(const catalogue::ProgramState& state, int cd);

// The look-up of a disc just added, when the setting asks for it and the disc has no
// titles: what it finds becomes the disc's typed titles (asking first before any typed
// text would change). True when titles were taken.
bool lookUpAdded(MainWindow& window, TitlesUi& ui, int cd);

// The CD the dialog is for: the current line's, or the only one with songs, or the one
// chosen; 0 for none.
int titlesCd(MainWindow& window, TitlesUi& ui);

// Opens the dialog for a CD; on "Aceptar" its titles become the disc's typed titles and
// the list's and the plan's tips show them. True when they were taken.
bool editTitles(MainWindow& window, TitlesUi& ui, int cd);

// Puts "Títulos del disco…" on the song list's menu, enabled while the window is idle
// and has songs, and looks up a disc added by "Añadir" (lookUpAdded) once the click's
// handlers have run; written is called once typed titles were taken (the list keeper).
void wireTitles(MainWindow& window, TitlesUi& ui, QMenu& listMenu,
                const std::function<void()>& written);

}  // namespace windows
