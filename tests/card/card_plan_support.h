#pragma once
// Plans as the presentation leaves them in the program state: songs, Orden in recording
// order, side A's count, the tape and the silence the plan was calculated with.

#include <QString>
#include <vector>

#include "catalogue/program_state.h"

namespace cardsupport {

struct PlannedSong {
    int cd;
    int track;
    int seconds;
    QString title;
    QString performer;
};

// The songs in recording order, the first sideA of them on side A.
inline catalogue::ProgramState plannedState(const std::vector<PlannedSong>& songs, int sideA,
                                            int sideSeconds, double silence = 0.0) {
    catalogue::ProgramState s;
    for (const PlannedSong& each : songs) {
        ++s.NumCanciones;
        catalogue::Cancion& song = s.Canciones(s.NumCanciones);
        song.NumCd = static_cast<std::int16_t>(each.cd);
        song.Pista = static_cast<std::int16_t>(each.track);
        song.Segundos = static_cast<std::int16_t>(each.seconds);
        song.LongitudMs = each.seconds * 1000;
        song.title = each.title;
        song.performer = each.performer;
        s.Orden(s.NumCanciones) = s.NumCanciones;
        s.NumCds = static_cast<std::int16_t>(std::max<int>(s.NumCds, each.cd));
    }
    s.NumCaraA = static_cast<std::int16_t>(sideA);
    s.TiempoCaraA = static_cast<std::int16_t>(sideSeconds);
    s.TiempoCaraB = static_cast<std::int16_t>(sideSeconds);
    catalogue::PlanInputs inputs;
    inputs.silence = silence > 0.0;
    inputs.silenceSeconds = silence;
    s.planInputs = inputs;
    return s;
}

// Five songs of three discs, with and without titles, accents and ñ; a C46 tape and 3 s
// of silence between songs.
inline catalogue::ProgramState knownPlan() {
    catalogue::ProgramState s =
        plannedState({{1, 1, 200, QStringLiteral("Primera"), QStringLiteral("Ana")},
                      {1, 2, 185, QStringLiteral("Segunda"), QString()},
                      {2, 5, 300, QStringLiteral("Quinta"), QStringLiteral("Coro Niños")},
                      {3, 2, 95, QStringLiteral("Niña"), QStringLiteral("Éter")},
                      {2, 1, 241, QString(), QString()}},
                     3, 1380, 3.0);
    s.discAlbums(1) = QStringLiteral("Canciones de ida");
    s.discAlbums(3) = QStringLiteral("Vuelta");
    return s;
}

// Songs a side with titles of about the given length: the card's crowded case.
inline catalogue::ProgramState crowdedPlan(int sideA, int sideB, int titleLength = 18) {
    std::vector<PlannedSong> songs;
    for (int k = 1; k <= sideA + sideB; ++k) {
        const int cd = 1 + (k - 1) / 15;
        QString title = QStringLiteral("Canción número ") + QString::number(k);
        while (title.size() < titleLength) title += QStringLiteral(" bis");
        songs.push_back(
            {cd, (k - 1) % 15 + 1, 60 + (k - 1) % 30, title.left(titleLength), QString()});
    }
    return plannedState(songs, sideA, 2700);
}

// Songs a side whose titles differ in their first characters ("Tema 007: ..."), padded
// to titleLength: every title's beginning can be looked for on the card. 40 a side fit
// a C90.
inline catalogue::ProgramState distinctTitlesPlan(int sideA, int sideB, int titleLength) {
    std::vector<PlannedSong> songs;
    for (int k = 1; k <= sideA + sideB; ++k) {
        QString title = QStringLiteral("Tema %1: ").arg(k, 3, 10, QLatin1Char('0'));
        const QString words[] = {QStringLiteral("noche "), QStringLiteral("lejana "),
                                 QStringLiteral("de verano ")};
        for (int w = k; title.size() < titleLength; ++w) title += words[w % 3];
        songs.push_back({1 + (k - 1) / 15, (k - 1) % 15 + 1, 45 + (k - 1) % 20,
                         title.left(titleLength).trimmed(), QString()});
    }
    return plannedState(songs, sideA, 2700);
}

}  // namespace cardsupport
