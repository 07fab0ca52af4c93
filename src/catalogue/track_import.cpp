#include "catalogue/track_import.h"

#include <algorithm>
#include <limits>

#include "catalogue/song_list.h"
#include "catalogue/time_values.h"

namespace catalogue {

namespace {
constexpr std::int32_t MaxTotalSeconds = 32767;

std::vector<int> audioTracks(cdaudio::CdDevice& cd) {
    std::vector<int> audio;
    const int tracks = cd.tracks();
    for (int t = 1; t <= tracks; ++t) {
        cd.setTrack(t);
        if (cd.trackIsAudio()) audio.push_back(t);
    }
    return audio;
}
}  // namespace

std::int32_t discFingerprint(cdaudio::CdDevice& cd) {
    constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t Smallest = std::numeric_limits<std::int32_t>::min();
    cd.setTimeFormat(cdaudio::format::Milliseconds);
    std::int64_t sum = 0;
    const int tracks = cd.tracks();
    for (int t = 1; t <= tracks; ++t) {
        cd.setTrack(t);
        sum = std::clamp<std::int64_t>(sum + cd.trackLength(), Smallest, Largest);
    }
    return static_cast<std::int32_t>(sum);
}

// A disc that does not fit the tables is refused whole, before anything is added, so
// CD numbers, lines and tables stay consistent.
QString TrackImport::refusal(const std::vector<int>& audio) {
    const ProgramState& s = c_.state;
    if (audio.empty()) {
        return QStringLiteral(
            "No se puede añadir este Cd: no tiene ninguna pista de audio, solo de datos, así "
            "que no hay canciones que añadir.");
    }
    const int tracks = static_cast<int>(audio.size());
    if (s.NumCanciones + tracks > MaxCanciones) {
        const int room = MaxCanciones - s.NumCanciones;
        const QString songs =
            tracks == 1 ? QStringLiteral("1 cancion") : QStringLiteral("%1 canciones").arg(tracks);
        const QString left = room == 0 ? QStringLiteral("la lista ya esta llena")
                             : room == 1
                                 ? QStringLiteral("en la lista solo cabe 1 mas")
                                 : QStringLiteral("en la lista solo caben %1 mas").arg(room);
        return QStringLiteral("No se puede añadir este Cd: tiene %1 y %2 (el maximo es %3).")
            .arg(songs, left)
            .arg(MaxCanciones);
    }
    if (s.NumCds + 1 > MaxCds) {
        return QStringLiteral(
                   "No se puede añadir este Cd: la lista ya tiene canciones de %1 Cds, "
                   "que es el maximo.")
            .arg(MaxCds);
    }
    std::int32_t total = 0;
    for (int i = 1; i <= s.NumCanciones; ++i) total += s.Canciones(i).Segundos;
    c_.cd.setTimeFormat(cdaudio::format::Msf);
    for (const int t : audio) {
        c_.cd.setTrack(t);
        total += msfToSeconds(c_.cd.trackLength());
    }
    c_.cd.setTimeFormat(cdaudio::format::Milliseconds);
    if (total > MaxTotalSeconds) {
        return QStringLiteral(
                   "No se puede añadir este Cd: con sus canciones la lista pasaria "
                   "del tiempo maximo de %1.")
            .arg(timeText(MaxTotalSeconds));
    }
    return {};
}

void TrackImport::Añadir_Click() {
    ProgramState& s = c_.state;
    forms::MainForm& f = c_.form;
    cdaudio::CdDevice& cd = c_.cd;

    if (cd.tracks() > 0) {
        if (const QString why = refusal(audioTracks(cd)); !why.isEmpty()) {
            c_.boxes.show(why, forms::Style::Exclamation, QStringLiteral("Error"));
            return;
        }
        f.Borrar->setEnabled(true);
        f.B_todas->setEnabled(true);
        f.Go->setEnabled(true);
        f.Recortar->setEnabled(true);
        s.NumCds += 1;
        cd.setEjectEnabled(true);
        // Data tracks count: the disc is known by all it holds, as before they were left
        // out of the songs, so lists saved then still find it.
        s.DuracionCd(s.NumCds) = discFingerprint(cd);
    }
    const cdaudio::DiscTexts texts = cd.tracks() > 0 ? cd.texts() : cdaudio::DiscTexts{};
    if (cd.tracks() > 0) s.discAlbums(s.NumCds) = texts.album;
    // A CD number handed out again is a new disc: the titles typed for the old one go.
    if (cd.tracks() > 0) s.typedTitles(s.NumCds) = {};
    if (cd.tracks() > 0) s.discPlaces(s.NumCds) = cd.discPlace();

    // A data track is no song: played, it would be noise on the tape. The songs keep the
    // disc's own track numbers.
    for (int i = 1; i <= cd.tracks(); ++i) {
        cd.setTrack(i);
        if (!cd.trackIsAudio()) continue;
        cd.setTimeFormat(cdaudio::format::Msf);
        const std::int32_t msf = cd.trackLength();
        const int minutes = msf & 0xFF;
        const int seconds = (msf >> 8) & 0xFF;
        cd.setTimeFormat(cdaudio::format::Milliseconds);
        f.Lista->addLine(songLine(s.NumCds, cd.track(), cd.tracks(), minutes, seconds));
        s.NumCanciones += 1;
        Cancion& song = s.Canciones(s.NumCanciones);
        song.Segundos = static_cast<std::int16_t>(minutes * 60 + seconds);
        song.NumCd = s.NumCds;
        song.Pista = static_cast<std::int16_t>(i);
        song.PosicionMs = cd.trackPosition();
        song.LongitudMs = cd.trackLength();
        // A disc may name fewer tracks than it has; the rest stay untitled.
        const auto text = static_cast<std::size_t>(i - 1);
        song.title = text < texts.tracks.size() ? texts.tracks[text].title : QString();
        song.performer = text < texts.tracks.size() ? texts.tracks[text].performer : QString();
        f.Lista->setLineTip(f.Lista->listCount() - 1, songTip(song));
    }

    totals_.CalculaTotales(false);
}

}  // namespace catalogue
