#pragma once
// What the cassette card says: the title line, the songs of each side in recording order,
// each side's total and free time, and the tape length. Read from the program state once
// a plan has been shown, so side A and side B stand in Orden as the recording plays them.

#include <QString>
#include <vector>

#include "catalogue/program_state.h"

namespace card {

struct CardSong {
    int cd = 0;
    int track = 0;
    QString title;      // empty when the disc has no text
    QString performer;  // likewise
    int seconds = 0;
};

struct CardSide {
    QString name;  // "Cara A"
    std::vector<CardSong> songs;
    // The songs and the silences between them as they really sound (silences in whole
    // frames, as the search counts them), and what they leave of the side; both rounded
    // down to the second.
    int totalSeconds = 0;
    int freeSeconds = 0;
};

struct CardContent {
    QString title;
    CardSide sideA;
    CardSide sideB;
    int tapeSeconds = 0;  // both sides
};

// Needs a plan: Orden(1..NumCanciones) with side A in Orden(1..NumCaraA).
CardContent cardContent(const catalogue::ProgramState& state, const QString& title);

// The album titles of the planned discs, each once, in disc order; a plain default when
// no disc has one.
QString defaultCardTitle(const catalogue::ProgramState& state);

// Text forms of the card.
QString songKey(const CardSong& song);    // "1·05": CD 1, track 5
QString songTitle(const CardSong& song);  // "Title — Performer", or what is known of it
QString songCount(std::size_t count);     // "1 canción", "15 canciones"
QString sideSummary(const CardSide& side);
QString tapeText(int tapeSeconds);  // "Cinta de 60 min"

}  // namespace card
