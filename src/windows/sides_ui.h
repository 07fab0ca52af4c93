#pragma once
// "Guardar las caras como audio…": the dialog that asks for a folder, a format and a
// title, the progress while both sides are written, and the box that says how it went.

#include <QDialog>
#include <functional>
#include <optional>

#include "sides/side_export.h"

class QComboBox;
class QLineEdit;

namespace windows {

class MainWindow;
struct Subsystems;

class SidesDialog : public QDialog {
    Q_OBJECT
  public:
    SidesDialog(const sides::ExportRequest& suggested, QWidget* parent);
    sides::ExportRequest request() const;

    // Chooses a folder, starting at start; empty when the user cancels. Qt's folder
    // chooser unless replaced (the widget tests do).
    static std::function<QString(QWidget* parent, const QString& start)> chooseFolder;

  private:
    void pickFolder();
    void updateButton();

    QLineEdit* folder_;
    QComboBox* format_;
    QLineEdit* title_;
    QPushButton* save_;
};

// What the dialog would ask: the real dialog unless replaced (the widget tests fill it in
// as a user would, or answer for it). Empty when the user cancels.
extern std::function<std::optional<sides::ExportRequest>(MainWindow& window,
                                                         const sides::ExportRequest& suggested)>
    askSidesRequest;

// Writes the plan's sides as the request says, with a progress dialog and "Cancelar", and
// tells the outcome in one box. Needs a plan shown and an idle window.
sides::ExportOutcome saveSides(MainWindow& window, Subsystems& subsystems,
                               const sides::ExportRequest& request);

}  // namespace windows
