/*
 * Answers open and save requests from one shared queue of paths, so a test must queue them in the
 * order the dialogs will come.
 */
#include "doubles/scripted_file_dialogs.h"

namespace doubles {

QString ScriptedFileDialogs::openFile(const QString& title, const QString& /*folder*/,
                                      const QString& /*filter*/) {
    return next(title);
}

QString ScriptedFileDialogs::saveFile(const QString& title, const QString& /*suggested*/,
                                      const QString& /*filter*/) {
    return next(title);
}

QString ScriptedFileDialogs::next(const QString& title) {
    titles.push_back(title);
    if (answers_.empty()) return {};
    // Copied out before the pop destroys the queued string.
    QString path = answers_.front();
    answers_.pop_front();
    return path;
}

}  // namespace doubles
