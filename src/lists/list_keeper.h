#pragma once
// Lists that outlive the window: the last list, written after every change so that a
// crash or a power cut loses at most the change under way, and named lists the user
// saves and opens.

#include <QByteArray>
#include <QString>

#include "catalogue/context.h"
#include "lists/list_format.h"

namespace lists {

class ListRestore;

// Writes bytes to a file through a temporary file renamed over it, so that the file
// holds the old bytes or the new ones whole, whenever the program stops. Returns why it
// could not, empty on success.
QString writeWhole(const QString& path, const QByteArray& bytes);

// A list file's bytes and what they say; a file that cannot be read is refused.
ReadOutcome readListFile(const QString& path);

class ListKeeper {
  public:
    // folder: where the last list lives (the program's data folder).
    ListKeeper(catalogue::Context context, ListRestore& restore, forms::FileDialogs& dialogs,
               QString folder);

    void setFolder(const QString& folder) { folder_ = folder; }
    void setDialogs(forms::FileDialogs& dialogs) { dialogs_ = &dialogs; }
    QString lastListPath() const;

    // After anything that may have changed the list: writes the last list when it differs
    // from what was last written. A list in the middle of a delete is not written.
    void listChanged();

    // "Recuperar la última lista", "Guardar lista como…", "Abrir lista…".
    void Recuperar_Click();
    void GuardarComo_Click();
    void Abrir_Click();

  private:
    // Brings a list file back into the window, or says why not and changes nothing; a
    // window with songs of another list is replaced only when the user agrees.
    void open(const QString& path, const QString& missing);
    void tell(const QString& text);

    catalogue::Context c_;
    ListRestore& restore_;
    forms::FileDialogs* dialogs_;
    QString folder_;
    QString namedFolder_;  // where the last named list was saved or opened
    QByteArray written_;   // the last list's bytes as last written (or found unchanged)
    bool toldFailure_ = false;
};

}  // namespace lists
