#pragma once
// The cassette card's dialog: the title line to type, a preview of the card as it will
// print, and the buttons that print it or save it as a PDF.

#include <QDialog>
#include <functional>

#include "base/seams.h"
#include "card/card_content.h"
#include "card/card_layout.h"

class QLabel;
class QScrollArea;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace windows {

class CardDialog : public QDialog {
    Q_OBJECT
  public:
    enum class Purpose { Print, SavePdf };

    // The card of the plan in the state as it is now; the purpose picks the default button.
    // Failures are told through the boxes.
    CardDialog(const catalogue::ProgramState& state, Purpose purpose, forms::MessageBoxes& boxes,
               QWidget* parent = nullptr);

    // How the dialog asks for a file name and sets up the printer; the defaults show
    // Qt's dialogs. An empty name, or false, gives up.
    void setFileChooser(std::function<QString(const QString& suggested)> chooser) {
        chooseFile_ = std::move(chooser);
    }
    void setPrinterSetup(std::function<bool(QPrinter&)> setup) { setUpPrinter_ = std::move(setup); }

    // The card with the title typed now.
    card::CardLayout layout() const;
    QLineEdit& titleEdit() { return *title_; }
    QImage previewImage() const { return preview_; }
    QPushButton& printButton() { return *print_; }
    QPushButton& saveButton() { return *save_; }

    // What the buttons do, once a file or a printer is chosen; false, with a message, when
    // the card could not be written.
    bool saveTo(const QString& fileName);
    bool printTo(QPrinter& printer);

  private:
    void refreshPreview();
    void printClicked();
    void saveClicked();
    void tellFailure(const QString& text);

    card::CardContent content_;
    forms::MessageBoxes& boxes_;
    QLineEdit* title_;
    QLabel* picture_;
    QScrollArea* scroll_ = nullptr;
    QPushButton* print_;
    QPushButton* save_;
    QImage preview_;
    std::function<QString(const QString&)> chooseFile_;
    std::function<bool(QPrinter&)> setUpPrinter_;
};

}  // namespace windows
