#pragma once
// A cue sheet's text checked line by line before libcue reads it. libcue writes what it
// dislikes to standard error (a line per bad character, "syntax error", "too many
// tracks") and reads on; here every line is either understood or refused with a reason
// in Spanish, and libcue gets a text of its own grammar only, written anew from what was
// understood, so it never has anything to say.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace cdaudio {

struct CheckedCue {
    // What libcue is given: FILE, TRACK, INDEX, PREGAP, POSTGAP, TITLE and PERFORMER lines
    // in the sheet's order, in the form libcue reads without a word. What the disc does
    // not need (REM, FLAGS, ISRC, CATALOG, other CD-Text) is left out.
    QByteArray text;
    // The type word of each FILE line (BINARY, MOTOROLA, WAVE, ...), by file name.
    QHash<QString, QString> fileTypes;
};

// The sheet's bytes (any encoding cueSheetText reads) checked; false with the reason in
// error, naming sheetName (already quoted) and the line at fault.
bool checkCueText(const QByteArray& bytes, const QString& sheetName, CheckedCue* out,
                  QString* error);

}  // namespace cdaudio
