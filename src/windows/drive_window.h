#pragma once
// A small window of its own beside the main window: the discs of the changer, which of
// them is in the drive, and buttons to put the chosen one in and to take it out; below
// them the sound output the discs play to. It is a separate top-level window, so it stays
// usable while the main window shows a prompt.

#include <QByteArray>
#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace cdaudio {
class DiscChanger;
struct SoundInput;
struct SoundOutput;
}  // namespace cdaudio
namespace forms {
class MessageBoxes;
class PlaceChooser;
}  // namespace forms

namespace windows {

class DriveWindow : public QWidget {
    Q_OBJECT
  public:
    // Never a child of the main window: a prompt modal to the main window would block
    // its children too. The owner keeps it and destroys it before the changer.
    explicit DriveWindow(cdaudio::DiscChanger& changer);
    ~DriveWindow() override;

    // "Añadir discos…" asks this chooser (Qt's own by default) and tells what could not
    // be added in these boxes (boxes of the window's own by default).
    void setChooser(forms::PlaceChooser& chooser) { chooser_ = &chooser; }
    void setBoxes(forms::MessageBoxes& boxes) { boxes_ = &boxes; }
    // Whether a song of the window's list is of the disc of this fingerprint: such a disc
    // cannot be taken out of the changer ("Quitar"). Without it, no disc is in use.
    void setInUse(std::function<bool(std::int32_t fingerprint)> inUse);
    // Brings the window up with "Añadir discos…" in focus, for a run that has no disc.
    void offerAdding();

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
    // The inputs the deck's playback can be recorded from ("Entrada de sonido:"), as the
    // outputs: the default first, the chosen one shown as unplugged where it is not
    // listed. Until this is called the window shows no choice of input.
    void setInputs(const QList<cdaudio::SoundInput>& inputs, const cdaudio::SoundInput& chosen);
    QByteArray chosenInput() const;
    void setInputLocked(bool locked);
    // The output the discs play to and the rate it runs at ("Grabeta_null · 44 100 Hz"),
    // under the choice; nothing where it is not known.
    void setOutputRate(const QString& text);
    QString outputRate() const;

  signals:
    // The user chose another output; description is what it is called (empty for the
    // system default).
    void outputChosen(const QByteArray& id, const QString& description);
    void inputChosen(const QByteArray& id, const QString& description);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void addDiscs();
    void removeSelected();
    bool removable(int index) const;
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
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* insert_;
    QPushButton* takeOut_;
    QLabel* outputCaption_;
    QComboBox* output_;
    QLabel* inputCaption_;
    QComboBox* input_;
    QLabel* outputRate_;
    std::unique_ptr<forms::PlaceChooser> ownChooser_;
    std::unique_ptr<forms::MessageBoxes> ownBoxes_;
    forms::PlaceChooser* chooser_;
    forms::MessageBoxes* boxes_;
    std::function<bool(std::int32_t)> inUse_;
};

class MainWindow;

// Joins the drive window to the main window: the media control's right-click menu opens
// it (where it is not shown from the start, as with a single drive), and the choice of
// output is disabled while a recording runs, so that a tape never changes output
// half-way; recordingChanged hears when one starts and ends.
void wireDriveWindow(DriveWindow& drive, MainWindow& main,
                     std::function<void(bool recording)> recordingChanged = {});

}  // namespace windows
