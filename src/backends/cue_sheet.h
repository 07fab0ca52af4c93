#pragma once
// Cue sheets, read with libcue: a rip (one audio file, or one a track), or a CD image of
// raw sectors (BINARY, or MOTOROLA byte order), with the FILE lines naming any file.

#include <QByteArray>
#include <QString>

#include "backends/disc_layout.h"

namespace cdaudio {

// The sheet's text as UTF-8: as it is when it already is UTF-8 (a byte-order mark taken
// off), else read as Windows-1252, which older rippers wrote.
QByteArray cueSheetText(const QByteArray& bytes);

// Lays out the disc a cue sheet describes. false, with the reason in error (Spanish,
// naming the sheet or the file at fault), when it cannot be played.
bool readCueSheet(const QString& path, DiscLayout* layout, QString* error);

}  // namespace cdaudio
