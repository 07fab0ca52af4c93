#pragma once
// The plan of a saved list as the window would make it: the list restored into a main
// window that is never shown and, when its plan is missing or no longer fits, Calcular
// pressed there. The same handlers as at the desk, so the same search, side split, disc
// order, silence and tape.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "base/seams.h"
#include "cdaudio/cd_device.h"
#include "lists/list_format.h"
#include "windows/qt_seams.h"

namespace windows {
class MainWindow;
}

namespace app {

// What a box would have said, kept instead of shown: nobody is there to press its button.
// A question is answered no, so nothing is given up on the user's behalf.
class KeptBoxes : public forms::MessageBoxes {
  public:
    forms::Answer show(const QString& text, forms::Style style, const QString& title) override;
    const QStringList& said() const { return said_; }

  private:
    QStringList said_;
};

class HeadlessPlan {
  public:
    // Needs a QApplication. The window takes the device's commands as at the desk; it
    // closes the device when it goes, so it is kept while the device is in use.
    explicit HeadlessPlan(cdaudio::CdDevice& device);
    ~HeadlessPlan();
    HeadlessPlan(const HeadlessPlan&) = delete;
    HeadlessPlan& operator=(const HeadlessPlan&) = delete;

    // The list as the window saves it once its plan is current; nothing, with the reason
    // (a Spanish sentence), when no plan can be made of it.
    std::optional<lists::SavedList> planned(const lists::SavedList& list, QString* error);

  private:
    KeptBoxes boxes_;
    windows::SystemTimeOfDay clock_;
    windows::EventYielder yielder_;
    // The window writes its last list after every change; this run's goes here and
    // leaves the user's own last list alone.
    QTemporaryDir lastLists_;
    std::unique_ptr<windows::MainWindow> window_;
};

}  // namespace app
