#include "card/card_content.h"

#include <QStringList>

#include "catalogue/disc_titles.h"
#include "catalogue/sound_length.h"
#include "catalogue/time_values.h"

namespace card {

namespace {

const QString PlainTitle = QStringLiteral("Cinta de casete");

// The silences the recording waits between the songs of one side: none before the first
// or after the last, as the search counted them, in frames.
std::int64_t silenceFrames(const catalogue::ProgramState& state, std::size_t songs) {
    if (!state.planInputs || !state.planInputs->silence || songs < 2) return 0;
    return static_cast<std::int64_t>(songs - 1) *
           catalogue::silenceFrames(state.planInputs->silenceSeconds);
}

// The total is what the songs and silences really take and the free time what they leave,
// each rounded down to the second; each song keeps the whole seconds of its line.
CardSide side(const catalogue::ProgramState& state, const QString& name, int first, int last,
              int capacity) {
    CardSide result;
    result.name = name;
    std::int64_t frames = 0;
    for (int k = first; k <= last; ++k) {
        const catalogue::Cancion& song = state.Canciones(state.Orden(k));
        const catalogue::TrackTitles titles = catalogue::songTitles(state, song);
        result.songs.push_back(
            {song.NumCd, song.Pista, titles.title, titles.performer, song.Segundos});
        frames += catalogue::songFrames(song);
    }
    frames += silenceFrames(state, result.songs.size());
    result.totalSeconds = static_cast<int>(catalogue::framesToSecondsDown(frames));
    result.freeSeconds = static_cast<int>(
        catalogue::framesToSecondsDown(catalogue::secondsToFrames(capacity) - frames));
    return result;
}

}  // namespace

CardContent cardContent(const catalogue::ProgramState& state, const QString& title) {
    CardContent content;
    content.title = title;
    content.sideA = side(state, QStringLiteral("Cara A"), 1, state.NumCaraA, state.TiempoCaraA);
    content.sideB = side(state, QStringLiteral("Cara B"), state.NumCaraA + 1, state.NumCanciones,
                         state.TiempoCaraB);
    content.tapeSeconds = state.TiempoCaraA + state.TiempoCaraB;
    return content;
}

QString defaultCardTitle(const catalogue::ProgramState& state) {
    QStringList albums;
    for (int cd = 1; cd <= state.NumCds; ++cd) {
        bool planned = false;
        for (int i = 1; i <= state.NumCanciones && !planned; ++i)
            planned = state.Canciones(i).NumCd == cd;
        const QString album = catalogue::discAlbum(state, cd).trimmed();
        if (planned && !album.isEmpty() && !albums.contains(album)) albums.push_back(album);
    }
    return albums.isEmpty() ? PlainTitle : albums.join(QStringLiteral(" · "));
}

QString songKey(const CardSong& song) {
    return catalogue::plainNumber(song.cd) + QStringLiteral("·") + catalogue::twoDigits(song.track);
}

QString songTitle(const CardSong& song) {
    if (song.performer.isEmpty()) return song.title;
    if (song.title.isEmpty()) return song.performer;
    return song.title + QStringLiteral(" — ") + song.performer;
}

QString songCount(std::size_t count) {
    return catalogue::plainNumber(static_cast<std::int64_t>(count)) +
           (count == 1 ? QStringLiteral(" canción") : QStringLiteral(" canciones"));
}

QString sideSummary(const CardSide& side) {
    return side.name + QStringLiteral(": ") + songCount(side.songs.size()) +
           QStringLiteral(", total ") + catalogue::timeText(side.totalSeconds) +
           QStringLiteral(", libre ") + catalogue::timeText(side.freeSeconds);
}

QString tapeText(int tapeSeconds) {
    if (tapeSeconds % catalogue::SecondsPerMinute == 0)
        return QStringLiteral("Cinta de ") +
               catalogue::plainNumber(tapeSeconds / catalogue::SecondsPerMinute) +
               QStringLiteral(" min");
    return QStringLiteral("Cinta de ") + catalogue::timeText(tapeSeconds);
}

}  // namespace card
