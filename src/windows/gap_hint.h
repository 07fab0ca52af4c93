#pragma once
// A small warning sign beside "&Parada" while fewer than 4 seconds are chosen between the
// songs: a deck's music search (AMS, APSS, MSS) finds a song by the silence before it,
// and needs 4 s or more. It tells, nothing more: the value chosen stays as typed.

#include <QString>

class QLabel;

namespace windows {

class MainWindow;

// The sign's text, its tip and what a screen reader says.
QString gapHintText();
// Whether the sign shows for this choice: "&Parada" selected and a silence read as more
// than 0 and less than 4 seconds.
bool gapHintShown(bool parada, const QString& seconds);

// Makes the sign in the silence's frame, right of the seconds, and keeps it up to date.
QLabel* wireGapHint(MainWindow& window);

}  // namespace windows
