#pragma once
// Lists that outlive the window: the last list, written after every change so that a
// crash or a power cut loses at most the change under way, and named lists the user
// saves and opens.
//
// Each window of the program keeps its own last list, in a file of its own named by the
// moment and the process (ultima-lista-<fecha>-<proceso>-<n>.json), so that no window
// ever writes over a list it did not open. A window owns its file through a lock beside
// it from its first write until it closes; a window that brings back a list whose lock is
// free (its window is closed or was killed) goes on with that file. The 10 newest last
// lists are kept and offered; older ones that no window holds are removed.

#include <QByteArray>
#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "catalogue/context.h"
#include "lists/list_format.h"

namespace lists {

class ListRestore;

// Writes bytes to a file whole (see files::writeWhole). Returns why it could not, in
// Spanish, empty on success.
QString writeWhole(const QString& path, const QByteArray& bytes);

// A list file's bytes and what they say; a file that cannot be read is refused.
ReadOutcome readListFile(const QString& path);

// A name for a new window's last list that no file or lock in the folder has.
QString newLastListFile(const QString& folder);
// Every window's last list file that exists in the folder, newest first.
QStringList lastListFiles(const QString& folder);

class ListKeeper {
  public:
    // folder: where the last lists live (the program's data folder).
    ListKeeper(catalogue::Context context, ListRestore& restore, forms::FileDialogs& dialogs,
               forms::Chooser& chooser, QString folder);
    ~ListKeeper();
    ListKeeper(const ListKeeper&) = delete;
    ListKeeper& operator=(const ListKeeper&) = delete;

    void setFolder(const QString& folder);
    void setDialogs(forms::FileDialogs& dialogs) { dialogs_ = &dialogs; }
    void setChooser(forms::Chooser& chooser) { chooser_ = &chooser; }
    // The file this window writes its last list to: a new one until the window brings
    // back a list it may go on with.
    QString lastListPath() const;

    // After anything that may have changed the list: writes the last list when it differs
    // from what was last written. A list in the middle of a delete is not written. A
    // write that fails leaves the file as it was, is told once, and is tried again at the
    // next change.
    void listChanged();

    // "Recuperar la última lista" (a choice when several windows left one),
    // "Guardar lista como…", "Abrir lista…".
    void Recuperar_Click();
    void GuardarComo_Click();
    void Abrir_Click();

  private:
    struct Found {
        QString path;
        QDateTime saved;
        SavedList list;
        QByteArray bytes;
    };

    // Brings a list file back into the window, or says why not and changes nothing.
    void open(const QString& path, const QString& missing);
    // Replaces the window's list, when the user agrees if it holds other songs; returns
    // whether it did.
    bool bringBack(const SavedList& list);
    // Adds the discs of files and images the list was made from to this run's, where they
    // still are.
    void addListedDiscs(const SavedList& list);
    // Names the list's CDs that no drive of this run can play.
    void tellMissingDiscs(const SavedList& list);
    // The line the chooser shows for a window's last list.
    QString describe(const Found& found) const;
    // Takes the lock of this window's file; returns why it could not, empty when it did.
    QString claimFile();
    void pruneOldLists() const;
    // Makes a recovered window's file this window's own when no running window holds it,
    // so that the window goes on with it instead of writing over another list.
    void adopt(const Found& found);
    void releaseFile();
    void tell(const QString& text);

    catalogue::Context c_;
    ListRestore& restore_;
    forms::FileDialogs* dialogs_;
    forms::Chooser* chooser_;
    QString folder_;
    QString path_;         // this window's last list
    QString namedFolder_;  // where the last named list was saved or opened
    QByteArray written_;   // the last list's bytes as last written (or found unchanged)
    std::unique_ptr<QLockFile> lock_;
    bool toldFailure_ = false;
    bool restoring_ = false;
};

}  // namespace lists
