#pragma once
// A small window of its own beside the main window: the discs of the changer, which of
// them is in the drive, and buttons to put the chosen one in and to take it out; below
// them the sound output the discs play to. It is a separate top-level window, so it stays
// usable while the main window shows a prompt.

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace cdaudio {
class DiscChanger;
struct SoundOutput;
}  // namespace cdaudio

namespace windows {

class DriveWindow : public QWidget {
    Q_OBJECT
  public:
    // Never a child of the main window: a prompt modal to the main window would block
    // its children too. The owner keeps it and destroys it before the changer.
    explicit DriveWindow(cdaudio::DiscChanger& changer);

    // Shows the window beside the main window, wholly on the screen.
    void showBeside(const QWidget& main);

    // The outputs to choose from, the system default first, and the one the user chose
    // (an empty id: whichever is the system default), shown as unplugged where it is not
    // listed; called again when outputs come or go. Until this is called, as where plays
    // make no sound, the window shows no choice of output.
    void setOutputs(const QList<cdaudio::SoundOutput>& outputs, const cdaudio::SoundOutput& chosen);
    QByteArray chosenOutput() const;
    // While a recording runs its output stays as it is: the choice waits for its end.
    void setOutputLocked(bool locked);

  signals:
    // The user chose another output; description is what it is called (empty for the
    // system default).
    void outputChosen(const QByteArray& id, const QString& description);

  private:
    void fillList();
    void fitListHeight();
    void fitListWidth();
    void refresh();
    void insertSelected();
    void takeOut();
    int selectedIndex() const;

    cdaudio::DiscChanger& changer_;
    QTreeWidget* discs_;
    QLabel* inDrive_;
    QPushButton* insert_;
    QPushButton* takeOut_;
    QLabel* outputCaption_;
    QComboBox* output_;
};

class MainWindow;

// Joins the drive window to the main window: the media control's right-click menu opens
// it (where it is not shown from the start, as with a single drive), and the choice of
// output is disabled while a recording runs, so that a tape never changes output
// half-way; recordingChanged hears when one starts and ends.
void wireDriveWindow(DriveWindow& drive, MainWindow& main,
                     std::function<void(bool recording)> recordingChanged = {});

}  // namespace windows
