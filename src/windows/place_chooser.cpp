#include "windows/place_chooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "windows/qt_seams.h"

namespace windows {

namespace {

class PlaceDialog : public QFileDialog {
  public:
    PlaceDialog(QWidget* owner, const QString& title, const QString& folder, const QString& filter)
        : QFileDialog(owner, title, folder, filter) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

    QStringList chosen;

  protected:
    void accept() override {
        const QStringList selected = selectedFiles();
        const bool allThere = !selected.isEmpty() &&
                              std::all_of(selected.begin(), selected.end(),
                                          [](const QString& p) { return QFileInfo::exists(p); });
        // What Qt's chooser does with a name typed that is not there (it says so).
        if (!allThere) {
            QFileDialog::accept();
            return;
        }
        // The folder shown itself, when nothing in it is selected, is no choice: Qt's
        // chooser offers it in the name box after going into it.
        if (selected.size() == 1 && QFileInfo(selected.first()).isDir() &&
            QFileInfo(selected.first()) == QFileInfo(directory().absolutePath()))
            return;
        chosen = selected;
        // Not QFileDialog::accept, which would go into a folder instead.
        done(QDialog::Accepted);
    }
};

}  // namespace

QStringList QtPlaceChooser::choosePlaces(const QString& title, const QString& filter) {
    PlaceDialog dialog(owner_, title, dialogStartPath(QString()), filter);
    dialog.setObjectName(QStringLiteral("ElegirDiscos"));
    if (dialog.exec() != QDialog::Accepted || dialog.chosen.isEmpty()) return {};
    rememberDialogPath(dialog.chosen.first());
    return dialog.chosen;
}

}  // namespace windows
