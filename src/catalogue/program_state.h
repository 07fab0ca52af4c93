#pragma once
// The program-wide state of the main window: one plain struct, owned by the window and
// handed by reference to every subsystem that reads or writes it.

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "base/fixed_table.h"
#include "catalogue/disc_titles.h"

namespace catalogue {

inline constexpr int MaxCanciones = 999;
inline constexpr int MaxCds = 99;

// One song: a track of a CD, possibly trimmed.
struct Cancion {
    std::int16_t Segundos = 0;  // length in whole seconds; -1 only while a delete runs
    std::int16_t NumCd = 0;     // CD number, 1 for the first CD imported
    std::int16_t Pista = 0;     // track number on its CD
    std::int32_t PosicionMs = 0;
    std::int32_t LongitudMs = 0;
    // From the disc's CD-Text, cue sheet or tags; empty when the disc has none.
    QString title;
    QString performer;

    bool operator==(const Cancion&) const = default;
};

// What a plan was calculated from: the songs, the tape, the silence between songs and
// the search limit (plan_inputs.h).
struct PlanInputs {
    std::vector<Cancion> songs;  // songs 1 to NumCanciones
    std::int16_t TiempoCaraA = 0;
    int tape = 0;               // the selected tape option, 1 to 4
    double otrosMinutes = 0.0;  // only with "&Otros"
    bool silence = false;       // "&Parada"
    double silenceSeconds = 0.0;
    bool untilLimit = false;  // "&Hasta"
    double limitSeconds = 0.0;

    bool operator==(const PlanInputs&) const = default;
};

// How the songs of each side follow each other on the tape. By disc (side A ascending,
// side B descending) is the order of the calculation, and the default; as in the list, by
// their line; by hand, as the user dragged them within their side in the plan grid.
enum class RunningOrder { PorDisco, ComoEnLaLista, AMano };

using TablaCanciones = forms::FixedTable<Cancion, MaxCanciones>;
using TablaOrden = forms::FixedTable<std::int16_t, MaxCanciones>;
using TablaCds = forms::FixedTable<std::int32_t, MaxCds>;
using TablaTitulos = forms::FixedTable<QString, MaxCds>;
using TablaDiscTitles = forms::FixedTable<DiscTitles, MaxCds>;

struct ProgramState {
    // Song list.
    TablaCanciones Canciones;
    std::int16_t NumCanciones = 0;
    std::int16_t NumCds = 0;
    TablaCds DuracionCd;      // per CD number: sum of its track lengths in milliseconds
    TablaTitulos discAlbums;  // per CD number: the album title, empty when unknown
    // Per CD number: the titles typed for the disc (disc_titles.h reads them with the
    // disc's own); empty where none were typed. Kept with the list.
    TablaDiscTitles typedTitles;
    // Per CD number: where a disc of files or an image was opened from, so that a saved
    // list can open it again; empty for a CD in a drive.
    TablaTitulos discPlaces;

    // Tape capacities and total, in seconds.
    std::int16_t TiempoCaraA = 0;
    std::int16_t TiempoCaraB = 0;
    std::int16_t TiempoTotal = 0;

    // The plan and the calculation's shared values.
    TablaOrden Orden;
    std::int16_t NumCaraA = 0;
    bool Parar = false;
    float Transcurrido = 0.0F;
    std::int32_t HoraComienzo = 0;
    // What the plan in Orden was calculated from; empty while no plan may be recorded.
    std::optional<PlanInputs> planInputs;

    // Recording position and flag.
    std::int16_t CancionActual = 0;
    bool EnMarcha = false;

    // "Igualar volumen": every song of the tape played with the gain that matches its
    // loudness to the others'. Kept with the list.
    bool igualarVolumen = false;
    // The loudness the matched songs are brought to, typed by hand in LUFS; empty: the
    // default target. Kept with the list.
    std::optional<double> objetivoLufs;
    // The songs left out of matching ("No igualar esta canción"): they keep their own
    // level. Known by songIdentity, so a mark stays with its song while the list changes.
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> sinIgualar;

    // The running order of the sides ("Orden:"). Kept with the list.
    RunningOrder runningOrder = RunningOrder::PorDisco;

    // The main window's normal title.
    QString TituloVentana;
};

// The lowest and highest target "Objetivo:" takes.
inline constexpr double LowestTargetLufs = -60.0;
inline constexpr double HighestTargetLufs = 0.0;

// A song as its levels know it: its disc's fingerprint, its start and its length. A
// trimmed song is a new song.
inline std::tuple<std::int32_t, std::int32_t, std::int32_t> songIdentity(const ProgramState& state,
                                                                         int song) {
    const Cancion& s = state.Canciones(song);
    const std::int32_t fingerprint =
        s.NumCd >= 1 && s.NumCd <= MaxCds ? state.DuracionCd(s.NumCd) : 0;
    return {fingerprint, s.PosicionMs, s.LongitudMs};
}

}  // namespace catalogue
