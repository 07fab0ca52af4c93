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

// A sheet with this line (a comment to any other reader) says its INDEX 00 stretches are
// silence between the songs, part of no track: each audio track before another then stops
// where the next one's INDEX 00 starts, and the silence stays on the disc between the two. Without
// it, as on a CD, a pregap counts into the track before.
inline constexpr char SilenceBetweenTracksMark[] = "REM GRABETA GAPS";

// Lays out the disc a cue sheet describes. false, with the reason in error (Spanish,
// naming the sheet or the file at fault), when it cannot be played.
bool readCueSheet(const QString& path, DiscLayout* layout, QString* error);

}  // namespace cdaudio
