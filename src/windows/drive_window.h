#pragma once
// A small window of its own beside the main window: the discs of the changer, which of
// them is in the drive, and buttons to put the chosen one in and to take it out. It is a
// separate top-level window, so it stays usable while the main window shows a prompt.

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace cdaudio {
class DiscChanger;
}

namespace windows {

class DriveWindow : public QWidget {
    Q_OBJECT
  public:
    // Never a child of the main window: a prompt modal to the main window would block
    // its children too. The owner keeps it and destroys it before the changer.
    explicit DriveWindow(cdaudio::DiscChanger& changer);

    // Shows the window beside the main window, wholly on the screen.
    void showBeside(const QWidget& main);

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
};

}  // namespace windows
