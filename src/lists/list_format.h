#pragma once
// A saved song list: what it holds, and its JSON file (docs/list-format.md). The reader
// checks everything before it hands a list out, so a restore never meets a value the
// program could not have made; the writer writes only lists the reader accepts.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "catalogue/program_state.h"
#include "cdaudio/disc_source.h"

namespace lists {

// The version this program writes and the newest it reads; it reads every older one.
inline constexpr int FormatVersion = 2;
// What the file calls itself, so that another program's JSON is not taken for a list.
inline constexpr const char* FormatName = "grabeta-lista";

// The longest text kept for a title, a performer or an album.
inline constexpr int MaxTitleLength = 1000;
// The longest place of a disc kept.
inline constexpr int MaxPathLength = 4096;
// The longest texts the boxes Minutos, Segundo and Text1 take.
inline constexpr int MinutosLength = 3;
inline constexpr int SegundoLength = 2;
inline constexpr int Text1Length = 3;

struct SavedDisc {
    std::int32_t fingerprint = 0;  // DuracionCd: how the disc check knows the disc
    int tracks = 0;                // the disc's track count, as its lines show it
    QString album;
    // Where a disc of files or an image was opened from; empty for a CD in a drive.
    QString path;

    bool operator==(const SavedDisc&) const = default;
};

struct SavedSong {
    catalogue::Cancion song;
    bool trimmed = false;  // its line carries the trim sign

    bool operator==(const SavedSong&) const = default;
};

// The tape, silence and limit controls as the user left them: the option chosen and the
// text of each box as typed.
struct SavedSettings {
    int tape = 2;  // 1 to 4: "&46", "&60", "&90", "&Otros"
    QString minutos;
    bool silence = false;  // "&Parada"
    QString segundo;
    bool todas = true;  // Check1 ticked: "&Todas"
    QString text1;
    bool igualarVolumen = false;  // "Igualar volumen"; since version 2, off in older files
    // "Orden:"; by disc in files that do not say. A hand order is the plan's Orden.
    catalogue::RunningOrder order = catalogue::RunningOrder::PorDisco;

    bool operator==(const SavedSettings&) const = default;
};

// A plan that was current when saved. Its inputs hold no songs: they are the list's.
struct SavedPlan {
    std::vector<std::int16_t> Orden;  // every song once, side A first
    std::int16_t NumCaraA = 0;
    catalogue::PlanInputs inputs;

    bool operator==(const SavedPlan&) const = default;
};

struct SavedList {
    std::vector<SavedSong> songs;
    std::vector<SavedDisc> discs;  // CD numbers 1 to NumCds
    SavedSettings settings;
    std::optional<SavedPlan> plan;
    // Level matching's choices: the songs left out ("No igualar esta canción"), by their
    // number in the list from 1, and "Objetivo:" typed by hand (empty: the default).
    std::set<int> sinIgualar;
    std::optional<double> objetivoLufs;
    // The titles typed for CD numbers 1, 2, …, up to the last CD that has any; an empty
    // entry for a CD without. Empty when no CD has typed titles.
    std::vector<catalogue::DiscTitles> typedTitles;

    bool operator==(const SavedList&) const = default;
};

// The typed titles of CDs 1 to cds as a list keeps them: up to the last CD with any.
std::vector<catalogue::DiscTitles> keptTypedTitles(const catalogue::TablaDiscTitles& typed,
                                                   int cds);

// Why the program could not have made this list, in Spanish; empty when it could.
QString listFault(const SavedList& list);

// The file's bytes. Needs a list without fault.
QByteArray writeList(const SavedList& list);

struct ReadOutcome {
    std::optional<SavedList> list;
    QString refusal;  // why the bytes are no list, when list is empty
};

// Reads a file's bytes; anything but a whole, faultless list of a known version is
// refused with a message for the user.
ReadOutcome readList(const QByteArray& bytes);

// The longest song a list holds: 99 : 59 and its last millisecond.
inline constexpr std::int32_t LongestSongMs = 6000000 - 1;

// The tables of contents of the discs at hand that have a fingerprint; empty when none
// is known.
using DiscTables =
    std::function<std::vector<std::vector<cdaudio::TrackInfo>>(std::int32_t fingerprint)>;

// The songs whose range leaves their track on every disc at hand of their CD's
// fingerprint, named by CD and track in one sentence ("la canción del Cd Nº 1, pista
// 03, …"); empty when there are none. A CD no disc at hand has is not judged here.
QString songsOffTheirDiscs(const SavedList& list, const DiscTables& tablesOf);

}  // namespace lists
