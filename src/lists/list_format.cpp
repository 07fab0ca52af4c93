#include "lists/list_format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cdaudio/cd_audio_device.h"

namespace lists {

namespace {

constexpr int MaxTracks = catalogue::MaxCanciones;
constexpr std::int32_t MaxTotalSeconds = std::numeric_limits<std::int16_t>::max();
// What the boxes of at most three characters can read as a number.
constexpr double SmallestTyped = -99.0;
constexpr double LargestTyped = 999.0;

QString songFault(const SavedSong& saved, int number, const std::vector<SavedDisc>& discs) {
    const catalogue::Cancion& s = saved.song;
    const QString which = QStringLiteral("la canción %1 ").arg(number);
    if (s.NumCd < 1 || s.NumCd > static_cast<int>(discs.size()))
        return which + QStringLiteral("es del Cd %1, que la lista no tiene.").arg(s.NumCd);
    const int tracks = discs[static_cast<std::size_t>(s.NumCd - 1)].tracks;
    if (s.Pista < 1 || s.Pista > tracks)
        return which +
               QStringLiteral("es la pista %1 de un Cd de %2 pistas.").arg(s.Pista).arg(tracks);
    if (s.Segundos < 0 || s.PosicionMs < 0 || s.LongitudMs < 0)
        return which + QStringLiteral("tiene una posición o una duración negativa.");
    if (s.title.size() > MaxTitleLength || s.performer.size() > MaxTitleLength)
        return which + QStringLiteral("tiene un título demasiado largo.");
    return {};
}

// Up to the last CD with typed titles, so that a list read back equals the one written.
std::vector<catalogue::DiscTitles> keptTypedTitlesOf(std::vector<catalogue::DiscTitles> titles) {
    while (!titles.empty() && titles.back().isEmpty()) titles.pop_back();
    return titles;
}

QString typedTitlesFault(const SavedList& list) {
    if (list.typedTitles.size() > list.discs.size())
        return QStringLiteral("tiene títulos de un Cd que la lista no tiene.");
    auto tooLong = [](const QString& text) { return text.size() > MaxTitleLength; };
    for (std::size_t d = 0; d < list.typedTitles.size(); ++d) {
        const catalogue::DiscTitles& t = list.typedTitles[d];
        bool fault = tooLong(t.album) || tooLong(t.performer) ||
                     t.tracks.size() > static_cast<std::size_t>(MaxTracks);
        for (const catalogue::TrackTitles& track : t.tracks)
            fault = fault || tooLong(track.title) || tooLong(track.performer);
        if (fault)
            return QStringLiteral("los títulos del Cd %1 son demasiado largos o demasiados.")
                .arg(d + 1);
    }
    return {};
}

QString songName(const catalogue::Cancion& s) {
    return QStringLiteral("Cd Nº %1, pista %2").arg(s.NumCd).arg(s.Pista, 2, 10, QLatin1Char('0'));
}

// The songs no tape can take: of no length, or longer than a song can be. All of them
// in one sentence.
QString songLengthFaults(const std::vector<SavedSong>& songs) {
    QStringList named;
    for (const SavedSong& saved : songs) {
        const catalogue::Cancion& s = saved.song;
        if (s.LongitudMs == 0)
            named << songName(s) + QStringLiteral(", que no dura nada");
        else if (s.LongitudMs > LongestSongMs)
            named << songName(s) + QStringLiteral(", que dura más de 99 : 59");
    }
    if (named.isEmpty()) return {};
    return (named.size() == 1 ? QStringLiteral("tiene una canción imposible: ")
                              : QStringLiteral("tiene canciones imposibles: ")) +
           named.join(QStringLiteral("; ")) + QLatin1Char('.');
}

bool typedNumber(double value) {
    return std::isfinite(value) && value >= SmallestTyped && value <= LargestTyped;
}

QString planFault(const SavedPlan& plan, int songs) {
    if (plan.NumCaraA < 1 || plan.NumCaraA > songs || static_cast<int>(plan.Orden.size()) != songs)
        return QStringLiteral("el plan no reparte las canciones de la lista entre las dos caras.");
    std::vector<bool> seen(static_cast<std::size_t>(songs) + 1, false);
    for (const std::int16_t song : plan.Orden) {
        if (song < 1 || song > songs || seen[static_cast<std::size_t>(song)])
            return QStringLiteral("el plan no lleva cada canción de la lista una vez.");
        seen[static_cast<std::size_t>(song)] = true;
    }
    const catalogue::PlanInputs& in = plan.inputs;
    if (in.tape < 1 || in.tape > 4 || in.TiempoCaraA < 0 || !typedNumber(in.otrosMinutes) ||
        !typedNumber(in.silenceSeconds) || !typedNumber(in.limitSeconds))
        return QStringLiteral("el plan tiene una cinta o unos tiempos imposibles.");
    return {};
}

// The JSON side. Each reader returns false at the first value it cannot take.
bool readInt(const QJsonObject& o, const char* key, std::int64_t low, std::int64_t high,
             std::int64_t& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(low) ||
        d > static_cast<double>(high))
        return false;
    out = static_cast<std::int64_t>(d);
    return true;
}

template <typename T>
bool readInt(const QJsonObject& o, const char* key, T& out) {
    std::int64_t value = 0;
    if (!readInt(o, key, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
        return false;
    out = static_cast<T>(value);
    return true;
}

bool readBool(const QJsonObject& o, const char* key, bool& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

bool readText(const QJsonObject& o, const char* key, QString& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool readDouble(const QJsonObject& o, const char* key, double& out) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return false;
    out = v.toDouble();
    return true;
}

// Members later writers add, each absent in older files: the song's "sinIgualar" and the
// settings' "objetivoLufs".
bool readLeftOut(const QJsonValue& song, int number, std::set<int>& out) {
    const QJsonObject o = song.toObject();
    if (!o.contains(QLatin1String("sinIgualar"))) return true;
    bool left = false;
    if (!readBool(o, "sinIgualar", left)) return false;
    if (left) out.insert(number);
    return true;
}

bool readTarget(const QJsonValue& settings, std::optional<double>& out) {
    const QJsonObject o = settings.toObject();
    if (!o.contains(QLatin1String("objetivoLufs"))) return true;
    double value = 0.0;
    if (!readDouble(o, "objetivoLufs", value)) return false;
    out = value;
    return true;
}

// A member that lists written before it do not have: absent, it is empty.
bool readOptionalText(const QJsonObject& o, const char* key, QString& out) {
    if (!o.contains(QLatin1String(key))) return true;
    return readText(o, key, out);
}

bool readDisc(const QJsonValue& value, SavedDisc& disc) {
    const QJsonObject o = value.toObject();
    return value.isObject() && readInt(o, "fingerprint", disc.fingerprint) &&
           readInt(o, "tracks", disc.tracks) && readText(o, "album", disc.album) &&
           readOptionalText(o, "path", disc.path);
}

bool readSong(const QJsonValue& value, SavedSong& saved) {
    const QJsonObject o = value.toObject();
    catalogue::Cancion& s = saved.song;
    return value.isObject() && readInt(o, "cd", s.NumCd) && readInt(o, "track", s.Pista) &&
           readInt(o, "seconds", s.Segundos) && readInt(o, "positionMs", s.PosicionMs) &&
           readInt(o, "lengthMs", s.LongitudMs) && readText(o, "title", s.title) &&
           readText(o, "performer", s.performer) && readBool(o, "trimmed", saved.trimmed);
}

bool readSettings(const QJsonValue& value, std::int64_t version, SavedSettings& s) {
    const QJsonObject o = value.toObject();
    return value.isObject() && readInt(o, "tape", s.tape) && readText(o, "minutos", s.minutos) &&
           readBool(o, "silence", s.silence) && readText(o, "segundo", s.segundo) &&
           readBool(o, "todas", s.todas) && readText(o, "text1", s.text1) &&
           (version < 2 || readBool(o, "igualarVolumen", s.igualarVolumen));
}

bool readPlan(const QJsonValue& value, SavedPlan& plan) {
    const QJsonObject o = value.toObject();
    const QJsonValue order = o.value(QLatin1String("order"));
    const QJsonValue inputs = o.value(QLatin1String("inputs"));
    if (!value.isObject() || !order.isArray() || !inputs.isObject()) return false;
    if (!readInt(o, "sideA", plan.NumCaraA)) return false;
    const QJsonArray entries = order.toArray();
    if (entries.size() > catalogue::MaxCanciones) return false;
    for (const QJsonValue entry : entries) {
        const double d = entry.toDouble(-1.0);
        if (!entry.isDouble() || d != std::trunc(d) || d < 0 || d > catalogue::MaxCanciones)
            return false;
        plan.Orden.push_back(static_cast<std::int16_t>(d));
    }
    const QJsonObject i = inputs.toObject();
    catalogue::PlanInputs& in = plan.inputs;
    return readInt(i, "tiempoCaraA", in.TiempoCaraA) && readInt(i, "tape", in.tape) &&
           readDouble(i, "otrosMinutes", in.otrosMinutes) && readBool(i, "silence", in.silence) &&
           readDouble(i, "silenceSeconds", in.silenceSeconds) &&
           readBool(i, "untilLimit", in.untilLimit) &&
           readDouble(i, "limitSeconds", in.limitSeconds);
}

// The running order's names in the file.
constexpr std::pair<catalogue::RunningOrder, const char*> OrderNames[] = {
    {catalogue::RunningOrder::PorDisco, "disco"},
    {catalogue::RunningOrder::ComoEnLaLista, "lista"},
    {catalogue::RunningOrder::AMano, "mano"},
};

void writeOrder(QJsonObject& root, catalogue::RunningOrder order) {
    QJsonObject settings = root.value(QLatin1String("settings")).toObject();
    for (const auto& [value, name] : OrderNames) {
        if (value == order) settings.insert(QStringLiteral("runningOrder"), QLatin1String(name));
    }
    root.insert(QStringLiteral("settings"), settings);
}

// Absent in files written before it was kept: by disc.
bool readOrder(const QJsonValue& settings, catalogue::RunningOrder& order) {
    const QJsonValue v = settings.toObject().value(QLatin1String("runningOrder"));
    if (v.isUndefined()) return true;
    for (const auto& [value, name] : OrderNames) {
        if (v.toString() == QLatin1String(name)) {
            order = value;
            return true;
        }
    }
    return false;
}

bool readTrackTitles(const QJsonValue& value, catalogue::TrackTitles& track) {
    const QJsonObject o = value.toObject();
    return value.isObject() && readText(o, "title", track.title) &&
           readText(o, "performer", track.performer);
}

// "titles", since it was added to version 2: absent in older files, which then have none.
bool readTypedTitles(const QJsonObject& root, SavedList& list) {
    if (!root.contains(QLatin1String("titles"))) return true;
    const QJsonValue titles = root.value(QLatin1String("titles"));
    if (!titles.isArray()) return false;
    const QJsonArray entries = titles.toArray();
    if (entries.size() > catalogue::MaxCds) return false;
    std::vector<bool> seen(list.discs.size() + 1, false);
    for (const QJsonValue entry : entries) {
        const QJsonObject o = entry.toObject();
        const QJsonValue tracks = o.value(QLatin1String("tracks"));
        std::int64_t cd = 0;
        catalogue::DiscTitles disc;
        if (!entry.isObject() || !tracks.isArray() ||
            !readInt(o, "cd", 1, static_cast<std::int64_t>(list.discs.size()), cd) ||
            seen[static_cast<std::size_t>(cd)] || !readText(o, "album", disc.album) ||
            !readText(o, "performer", disc.performer) || tracks.toArray().size() > MaxTracks)
            return false;
        for (const QJsonValue value : tracks.toArray()) {
            catalogue::TrackTitles track;
            if (!readTrackTitles(value, track)) return false;
            disc.tracks.push_back(track);
        }
        seen[static_cast<std::size_t>(cd)] = true;
        if (list.typedTitles.size() < static_cast<std::size_t>(cd))
            list.typedTitles.resize(static_cast<std::size_t>(cd));
        list.typedTitles[static_cast<std::size_t>(cd - 1)] = std::move(disc);
    }
    list.typedTitles = keptTypedTitlesOf(std::move(list.typedTitles));
    return true;
}

void writeTypedTitles(const SavedList& list, QJsonObject& root) {
    QJsonArray titles;
    for (std::size_t d = 0; d < list.typedTitles.size(); ++d) {
        const catalogue::DiscTitles& t = list.typedTitles[d];
        if (t.isEmpty()) continue;
        QJsonArray tracks;
        for (const catalogue::TrackTitles& track : t.tracks)
            tracks.append(QJsonObject{{QStringLiteral("title"), track.title},
                                      {QStringLiteral("performer"), track.performer}});
        titles.append(QJsonObject{{QStringLiteral("cd"), static_cast<int>(d) + 1},
                                  {QStringLiteral("album"), t.album},
                                  {QStringLiteral("performer"), t.performer},
                                  {QStringLiteral("tracks"), tracks}});
    }
    if (!titles.isEmpty()) root.insert(QStringLiteral("titles"), titles);
}

ReadOutcome refused(const QString& why) {
    return {std::nullopt, QStringLiteral("No se puede abrir esta lista: ") + why};
}

const QString Damaged =
    QStringLiteral("el archivo está dañado o incompleto, o no es una lista de Grabeta.");

}  // namespace

QString listFault(const SavedList& list) {
    const auto songs = static_cast<qsizetype>(list.songs.size());
    if (songs > catalogue::MaxCanciones)
        return QStringLiteral("tiene %1 canciones y una lista tiene como mucho %2.")
            .arg(songs)
            .arg(catalogue::MaxCanciones);
    if (list.discs.size() > static_cast<std::size_t>(catalogue::MaxCds))
        return QStringLiteral("tiene canciones de %1 Cds y una lista las tiene como mucho de %2.")
            .arg(list.discs.size())
            .arg(catalogue::MaxCds);
    for (std::size_t d = 0; d < list.discs.size(); ++d) {
        const SavedDisc& disc = list.discs[d];
        if (disc.tracks < 1 || disc.tracks > MaxTracks || disc.album.size() > MaxTitleLength)
            return QStringLiteral("el Cd %1 tiene un número de pistas o un título imposible.")
                .arg(d + 1);
    }
    for (std::size_t d = 0; d < list.discs.size(); ++d) {
        if (list.discs[d].path.size() > MaxPathLength)
            return QStringLiteral("el Cd %1 tiene un lugar imposible.").arg(d + 1);
    }
    std::int32_t total = 0;
    for (std::size_t i = 0; i < list.songs.size(); ++i) {
        QString fault = songFault(list.songs[i], static_cast<int>(i) + 1, list.discs);
        if (!fault.isEmpty()) return fault;
        total += list.songs[i].song.Segundos;
        if (total > MaxTotalSeconds)
            return QStringLiteral("sus canciones duran más que el tiempo máximo de una lista.");
    }
    if (QString fault = songLengthFaults(list.songs); !fault.isEmpty()) return fault;
    const SavedSettings& s = list.settings;
    if (s.tape < 1 || s.tape > 4 || s.minutos.size() > MinutosLength ||
        s.segundo.size() > SegundoLength || s.text1.size() > Text1Length)
        return QStringLiteral(
            "la cinta, la parada o el límite no son de los que se pueden elegir.");
    if (list.objetivoLufs && !(*list.objetivoLufs >= catalogue::LowestTargetLufs &&
                               *list.objetivoLufs <= catalogue::HighestTargetLufs))
        return QStringLiteral("el objetivo de volumen no es de los que se pueden elegir.");
    for (const int song : list.sinIgualar) {
        if (song < 1 || song > songs)
            return QStringLiteral("deja sin igualar una canción que la lista no tiene.");
    }
    if (QString fault = typedTitlesFault(list); !fault.isEmpty()) return fault;
    if (list.plan) return planFault(*list.plan, static_cast<int>(songs));
    return {};
}

std::vector<catalogue::DiscTitles> keptTypedTitles(const catalogue::TablaDiscTitles& typed,
                                                   int cds) {
    std::vector<catalogue::DiscTitles> titles;
    for (int d = 1; d <= cds && d <= catalogue::MaxCds; ++d) titles.push_back(typed(d));
    return keptTypedTitlesOf(std::move(titles));
}

QByteArray writeList(const SavedList& list) {
    QJsonArray discs;
    for (const SavedDisc& d : list.discs) {
        QJsonObject disc{{QStringLiteral("fingerprint"), d.fingerprint},
                         {QStringLiteral("tracks"), d.tracks},
                         {QStringLiteral("album"), d.album}};
        if (!d.path.isEmpty()) disc.insert(QStringLiteral("path"), d.path);
        discs.append(disc);
    }
    QJsonArray songs;
    for (const SavedSong& saved : list.songs) {
        const catalogue::Cancion& s = saved.song;
        songs.append(QJsonObject{{QStringLiteral("cd"), s.NumCd},
                                 {QStringLiteral("track"), s.Pista},
                                 {QStringLiteral("seconds"), s.Segundos},
                                 {QStringLiteral("positionMs"), s.PosicionMs},
                                 {QStringLiteral("lengthMs"), s.LongitudMs},
                                 {QStringLiteral("title"), s.title},
                                 {QStringLiteral("performer"), s.performer},
                                 {QStringLiteral("trimmed"), saved.trimmed}});
        if (list.sinIgualar.contains(static_cast<int>(songs.size()))) {
            QJsonObject song = songs.last().toObject();
            song.insert(QStringLiteral("sinIgualar"), true);
            songs.replace(songs.size() - 1, song);
        }
    }
    const SavedSettings& st = list.settings;
    QJsonObject root{{QStringLiteral("format"), QLatin1String(FormatName)},
                     {QStringLiteral("version"), FormatVersion},
                     {QStringLiteral("discs"), discs},
                     {QStringLiteral("songs"), songs},
                     {QStringLiteral("settings"),
                      QJsonObject{{QStringLiteral("tape"), st.tape},
                                  {QStringLiteral("minutos"), st.minutos},
                                  {QStringLiteral("silence"), st.silence},
                                  {QStringLiteral("segundo"), st.segundo},
                                  {QStringLiteral("todas"), st.todas},
                                  {QStringLiteral("text1"), st.text1},
                                  {QStringLiteral("igualarVolumen"), st.igualarVolumen}}}};
    writeOrder(root, st.order);
    if (list.objetivoLufs) {
        QJsonObject settings = root.value(QLatin1String("settings")).toObject();
        settings.insert(QStringLiteral("objetivoLufs"), *list.objetivoLufs);
        root.insert(QStringLiteral("settings"), settings);
    }
    if (list.plan) {
        QJsonArray order;
        for (const std::int16_t song : list.plan->Orden) order.append(song);
        const catalogue::PlanInputs& in = list.plan->inputs;
        root.insert(QStringLiteral("plan"),
                    QJsonObject{{QStringLiteral("order"), order},
                                {QStringLiteral("sideA"), list.plan->NumCaraA},
                                {QStringLiteral("inputs"),
                                 QJsonObject{{QStringLiteral("tiempoCaraA"), in.TiempoCaraA},
                                             {QStringLiteral("tape"), in.tape},
                                             {QStringLiteral("otrosMinutes"), in.otrosMinutes},
                                             {QStringLiteral("silence"), in.silence},
                                             {QStringLiteral("silenceSeconds"), in.silenceSeconds},
                                             {QStringLiteral("untilLimit"), in.untilLimit},
                                             {QStringLiteral("limitSeconds"), in.limitSeconds}}}});
    }
    writeTypedTitles(list, root);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReadOutcome readList(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return refused(Damaged);
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FormatName))
        return refused(QStringLiteral("el archivo no es una lista de Grabeta."));
    std::int64_t version = 0;
    if (!readInt(root, "version", 1, std::numeric_limits<std::int32_t>::max(), version))
        return refused(QStringLiteral("el archivo no dice de qué versión es."));
    if (version > FormatVersion)
        return refused(QStringLiteral("es de la versión %1 del formato de listas y este programa "
                                      "lee hasta la %2. Ábrela con un Grabeta más nuevo.")
                           .arg(version)
                           .arg(FormatVersion));

    const QJsonValue discs = root.value(QLatin1String("discs"));
    const QJsonValue songs = root.value(QLatin1String("songs"));
    if (!discs.isArray() || !songs.isArray()) return refused(Damaged);
    // Counted before anything is read, so a huge file is turned away at once.
    if (songs.toArray().size() > catalogue::MaxCanciones)
        return refused(QStringLiteral("tiene %1 canciones y una lista tiene como mucho %2.")
                           .arg(songs.toArray().size())
                           .arg(catalogue::MaxCanciones));
    if (discs.toArray().size() > catalogue::MaxCds)
        return refused(QStringLiteral("tiene canciones de %1 Cds y una lista las tiene como mucho "
                                      "de %2.")
                           .arg(discs.toArray().size())
                           .arg(catalogue::MaxCds));

    SavedList list;
    for (const QJsonValue value : discs.toArray()) {
        SavedDisc disc;
        if (!readDisc(value, disc)) return refused(Damaged);
        list.discs.push_back(disc);
    }
    for (const QJsonValue value : songs.toArray()) {
        SavedSong song;
        if (!readSong(value, song)) return refused(Damaged);
        list.songs.push_back(song);
        if (!readLeftOut(value, static_cast<int>(list.songs.size()), list.sinIgualar))
            return refused(Damaged);
    }
    if (!readSettings(root.value(QLatin1String("settings")), version, list.settings))
        return refused(Damaged);
    if (!readOrder(root.value(QLatin1String("settings")), list.settings.order))
        return refused(Damaged);
    if (!readTarget(root.value(QLatin1String("settings")), list.objetivoLufs))
        return refused(Damaged);
    if (root.contains(QLatin1String("plan"))) {
        SavedPlan plan;
        if (!readPlan(root.value(QLatin1String("plan")), plan)) return refused(Damaged);
        for (const SavedSong& s : list.songs) plan.inputs.songs.push_back(s.song);
        list.plan = std::move(plan);
    }
    if (!readTypedTitles(root, list)) return refused(Damaged);
    if (const QString fault = listFault(list); !fault.isEmpty()) return refused(fault);
    return {std::move(list), {}};
}

// As the level analysis and the export find a song's disc: its range within its own
// track, which starts after the lead-in's two seconds.
QString songsOffTheirDiscs(const SavedList& list, const DiscTables& tablesOf) {
    QStringList named;
    for (const SavedSong& saved : list.songs) {
        const catalogue::Cancion& s = saved.song;
        if (s.NumCd < 1 || s.NumCd > static_cast<int>(list.discs.size())) continue;
        const auto tables = tablesOf(list.discs[static_cast<std::size_t>(s.NumCd - 1)].fingerprint);
        if (tables.empty()) continue;
        const bool held = std::any_of(tables.begin(), tables.end(), [&](const auto& toc) {
            if (s.Pista < 1 || s.Pista > static_cast<int>(toc.size())) return false;
            const cdaudio::TrackInfo& t = toc[static_cast<std::size_t>(s.Pista - 1)];
            const std::int64_t start = cdaudio::sectorsToMilliseconds(std::int64_t{t.firstSector} +
                                                                      cdaudio::PregapSectors);
            const std::int64_t end = start + cdaudio::sectorsToMilliseconds(t.sectorCount);
            return s.PosicionMs >= start && std::int64_t{s.PosicionMs} + s.LongitudMs <= end;
        });
        if (!held) named << songName(s);
    }
    if (named.isEmpty()) return {};
    return (named.size() == 1 ? QStringLiteral("la canción del %1 no cabe en su pista del disco.")
                              : QStringLiteral("las canciones del %1 no caben en sus pistas del "
                                               "disco."))
        .arg(named.join(QStringLiteral("; del ")));
}

}  // namespace lists
