#include "sides/side_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <memory>

#include "backends/cue_sheet.h"
#include "base/whole_file.h"
#include "catalogue/time_values.h"
#include "engine/renderer.h"

namespace sides {

namespace {

// What goes to the file in one write.
constexpr std::size_t ChunkFrames = 8192;
// How often the progress is told: a second of sound.
constexpr std::int64_t ProgressFrames = cdaudio::SampleRate;
// A cue sheet names 99 tracks at most.
constexpr std::size_t MaxCueTracks = 99;
// The longest name of a file most file systems take, in bytes.
constexpr qsizetype MaxNameBytes = 255;
constexpr std::int64_t FramesPerCueFrame = cdaudio::FramesPerSector;

QString songName(const recording::SideSong& song) {
    return QStringLiteral("la canción Nº %1 del Cd Nº %2")
        .arg(catalogue::twoDigits(song.track), catalogue::plainNumber(song.cd));
}

// A text of the outside world inside a cue sheet's quotes: a cue sheet has no way to
// write a quote or a line break there, so a quote becomes an apostrophe and any control
// character a space.
QString cueQuotable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            out += QLatin1Char('\'');
        } else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out.simplified();
}

QString cueTime(std::int64_t frames) {
    const std::int64_t cueFrames = (frames + FramesPerCueFrame / 2) / FramesPerCueFrame;
    const std::int64_t perSecond = cdaudio::SectorsPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(cueFrames / (perSecond * 60), 2, 10, QLatin1Char('0'))
        .arg(cueFrames / perSecond % 60, 2, 10, QLatin1Char('0'))
        .arg(cueFrames % perSecond, 2, 10, QLatin1Char('0'));
}

QString songLine(const recording::SideSong& song) {
    QString line = song.title;
    if (!song.performer.isEmpty())
        line += (line.isEmpty() ? QString() : QStringLiteral(" — ")) + song.performer;
    if (line.isEmpty())
        line = QStringLiteral("Cd %1, pista %2")
                   .arg(catalogue::plainNumber(song.cd), catalogue::twoDigits(song.track));
    return line;
}

// Hands every frame to the output; false when it failed.
bool writeAll(cdaudio::PcmOutput& output, const std::int16_t* samples, std::int64_t frames) {
    while (frames > 0) {
        const std::int64_t n = output.write(samples, frames);
        if (n <= 0) return false;
        samples += n * 2;
        frames -= n;
    }
    return true;
}

ExportOutcome failed(const QString& error) {
    return {ExportOutcome::End::Failed, error, {}};
}

ExportOutcome outputFailed(const cdaudio::PcmOutput& output) {
    return failed(QStringLiteral("no se ha podido escribir %1: %2")
                      .arg(QStringLiteral("«%1»").arg(QFileInfo(output.deviceName()).fileName()),
                           output.error()));
}

}  // namespace

std::int64_t silenceFrames(std::int32_t ms) {
    return cdaudio::millisecondsToFrame(ms).count();
}

cdaudio::FrameRange rangeFrames(const recording::SideSong& song,
                                const std::vector<cdaudio::TrackInfo>& toc) {
    return cdaudio::playedFrames(song.fromMs, song.toMs, toc);
}

QString sideName(int side) {
    return side == 1 ? QStringLiteral("Cara A") : QStringLiteral("Cara B");
}

QString sideBaseName(const QString& title, int side) {
    QString name = cueQuotable(title);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // A name of dots only would be the folder itself or the one above it.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("Cinta");
    // A file name has 255 bytes at most: a longer title is cut for the names, at the end
    // of a character (a letter and its accents stay together), and marked as cut. The
    // longest suffix of all counts for every name, so that all four are cut alike.
    const QString tail = QStringLiteral(" - ") + sideName(side);
    const qsizetype room = MaxNameBytes - QFile::encodeName(tail + QStringLiteral(".flac")).size();
    if (QFile::encodeName(name).size() > room) {
        const QString mark = QStringLiteral("…");
        const qsizetype markBytes = QFile::encodeName(mark).size();
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
        qsizetype cut = 0;
        for (qsizetype at = characters.toNextBoundary(); at > 0 && at <= name.size();
             at = characters.toNextBoundary()) {
            if (QFile::encodeName(name.left(at)).size() + markBytes > room) break;
            cut = at;
        }
        name = name.left(cut).trimmed() + mark;
    }
    return name + tail;
}

QByteArray cueSheet(const QString& album, const QString& fileName,
                    const std::vector<recording::SideSong>& songs,
                    const std::vector<SongPlace>& places) {
    QString text;
    auto line = [&text](const QString& l) { text += l + QLatin1Char('\n'); };
    // The silences of the plan are no part of the songs: read back, each track is its song.
    line(QString::fromLatin1(cdaudio::SilenceBetweenTracksMark));
    if (!album.isEmpty()) line(QStringLiteral("TITLE \"%1\"").arg(cueQuotable(album)));
    if (const QString p = cueQuotable(sidePerformer(songs)); !p.isEmpty())
        line(QStringLiteral("PERFORMER \"%1\"").arg(p));
    // WAVE is what players expect for any audio file; the file's own header says the rest.
    line(QStringLiteral("FILE \"%1\" WAVE").arg(cueQuotable(fileName)));
    for (std::size_t i = 0; i < songs.size() && i < places.size(); ++i) {
        const recording::SideSong& song = songs[i];
        const SongPlace& place = places[i];
        line(QStringLiteral("  TRACK %1 AUDIO").arg(int(i) + 1, 2, 10, QLatin1Char('0')));
        if (const QString t = cueQuotable(song.title); !t.isEmpty())
            line(QStringLiteral("    TITLE \"%1\"").arg(t));
        if (const QString p = cueQuotable(song.performer); !p.isEmpty())
            line(QStringLiteral("    PERFORMER \"%1\"").arg(p));
        const QString silence = cueTime(place.silenceStart);
        const QString start = cueTime(place.songStart);
        if (i > 0 && silence != start) line(QStringLiteral("    INDEX 00 ") + silence);
        line(QStringLiteral("    INDEX 01 ") + start);
    }
    return text.toUtf8();
}

QString sidePerformer(const std::vector<recording::SideSong>& songs) {
    if (songs.empty()) return {};
    QString first = songs.front().performer.simplified();
    for (const recording::SideSong& song : songs) {
        if (song.performer.simplified() != first) return {};
    }
    return first;
}

QString songListComment(const std::vector<recording::SideSong>& songs) {
    QStringList lines;
    for (std::size_t i = 0; i < songs.size(); ++i)
        lines << QStringLiteral("%1. %2").arg(int(i) + 1).arg(songLine(songs[i]));
    return lines.join(QLatin1Char('\n'));
}

ExportOutcome renderSide(const std::vector<recording::SideSong>& songs, const DiscFinder& discs,
                         cdaudio::PcmOutput& output, const std::function<bool(std::int64_t)>& wrote,
                         std::vector<SongPlace>* places) {
    // The tape's own renderer, pulled as fast as the discs read: each song's silence and
    // range are queued once its disc is at hand, and rendered out before the next is asked
    // for.
    engine::Renderer renderer(engine::Renderer::Mode::File);
    std::vector<std::int16_t> buffer(ChunkFrames * 2);
    std::int64_t at = 0;
    std::int64_t told = 0;
    auto tell = [&](bool always) {
        if (!always && at - told < ProgressFrames) return true;
        told = at;
        return !wrote || wrote(at);
    };
    const auto cancelled = [] { return ExportOutcome{ExportOutcome::End::Cancelled, {}, {}}; };
    for (const recording::SideSong& song : songs) {
        SongPlace place;
        place.silenceStart = at;
        base::Failure failure;
        const DiscFound disc = discs(song.cd, &failure);
        if (!disc.source)
            return failure.kind == base::Failure::Kind::Cancelled ? cancelled()
                                                                  : failed(failure.text);
        const cdaudio::FrameRange range = rangeFrames(song, disc.toc);
        const std::int64_t silence = silenceFrames(song.silenceBeforeMs);
        {
            auto locked = renderer.lock();
            locked.queue().clear();
            locked.queue().push_back(renderer.make(engine::Silence{cdaudio::Frames(silence)}));
            locked.queue().push_back(
                renderer.make(engine::RangeAtGain{disc.source, disc.toc, range, song.gainDb}));
        }
        place.songStart = at + silence;
        for (;;) {
            const std::int64_t n =
                renderer.renderSome(buffer.data(), cdaudio::Frames(ChunkFrames)).count();
            if (n > 0 && !writeAll(output, buffer.data(), n)) return outputFailed(output);
            at += n;
            if (!tell(false)) return cancelled();
            if (n < std::int64_t(ChunkFrames)) break;
        }
        {
            auto locked = renderer.lock();
            const engine::Renderer::Item& item = *locked.queue().back();
            if (item.phase != engine::Renderer::Item::Phase::Written) {
                const QString cause = item.ring ? item.ring->error().simplified() : QString();
                return failed(QStringLiteral("no se ha podido leer %1%2")
                                  .arg(songName(song), cause.isEmpty()
                                                           ? QString()
                                                           : QStringLiteral(" (%1)").arg(cause)));
            }
        }
        place.songEnd = at;
        if (places) places->push_back(place);
    }
    if (!tell(true)) return cancelled();
    return {};
}

QStringList filesInTheWay(const recording::SideProgram& program, const ExportRequest& request) {
    QStringList names;
    const QDir folder(request.folder);
    for (int side = 1; side <= 2; ++side) {
        if ((side == 1 ? program.sideA : program.sideB).empty()) continue;
        const QString base = sideBaseName(request.title, side);
        for (const QString& name :
             {base + formatSuffix(request.format), base + QStringLiteral(".cue")}) {
            if (QFileInfo::exists(folder.filePath(name))) names << name;
        }
    }
    return names;
}

namespace {

QString quoted(const QString& name) {
    return QStringLiteral("«%1»").arg(name);
}

// The names both sides take, in the order they are written: each side's file, then its
// cue sheet.
QStringList targetNames(const recording::SideProgram& program, const ExportRequest& request) {
    QStringList names;
    for (int side = 1; side <= 2; ++side) {
        if ((side == 1 ? program.sideA : program.sideB).empty()) continue;
        const QString base = sideBaseName(request.title, side);
        names << base + formatSuffix(request.format) << base + QStringLiteral(".cue");
    }
    return names;
}

// Why the sides cannot be written at all, before a frame is read; empty when they can.
QString exportTrouble(const recording::SideProgram& program, const ExportRequest& request) {
    const QFileInfo folder(request.folder);
    if (request.folder.isEmpty() || !folder.exists())
        return QStringLiteral("la carpeta «%1» no existe")
            .arg(QDir::toNativeSeparators(request.folder));
    if (!folder.isDir())
        return QStringLiteral("«%1» es un archivo, no una carpeta")
            .arg(QDir::toNativeSeparators(request.folder));
    const std::vector<recording::SideSong>* sides[] = {&program.sideA, &program.sideB};
    for (int s = 0; s < 2; ++s) {
        if (sides[s]->size() > MaxCueTracks)
            return QStringLiteral(
                       "la %1 tiene %2 canciones, y la hoja .cue que acompaña a cada cara "
                       "solo puede nombrar %3 pistas; con menos canciones en esa cara sí se "
                       "puede guardar")
                .arg(sideName(s + 1).replace(QStringLiteral("Cara"), QStringLiteral("cara")))
                .arg(sides[s]->size())
                .arg(MaxCueTracks);
        for (const recording::SideSong& song : *sides[s]) {
            // A song shorter than a CD frame would start and end at one place of its cue
            // sheet, which no reader takes for a track.
            if (std::int64_t{song.toMs - song.fromMs} * cdaudio::SectorsPerSecond < 1000)
                return QStringLiteral("%1 no dura nada: no se puede guardar como pista")
                    .arg(songName(song));
        }
    }
    const QDir dir(request.folder);
    for (const QString& name : targetNames(program, request)) {
        if (const QString why = files::replaceTrouble(dir.filePath(name)); !why.isEmpty())
            return QStringLiteral("no se puede sustituir %1: %2").arg(quoted(name), why);
    }
    return {};
}

}  // namespace

ExportOutcome exportSides(const recording::SideProgram& program, const ExportRequest& request,
                          const DiscFinder& discs, const Progress& progress) {
    const std::vector<recording::SideSong>* sides[] = {&program.sideA, &program.sideB};
    const QDir folder(request.folder);
    if (const QString why = exportTrouble(program, request); !why.isEmpty()) return failed(why);
    // What an export killed here before left: it can only be in the way.
    files::removeLeftTemporaries(request.folder);
    std::int64_t total = 0;
    for (const auto* side : sides) {
        for (const recording::SideSong& song : *side) {
            // For the progress only: a range's frames need its disc's table, which a
            // drive gives once the disc is in; its length in milliseconds is near enough.
            total += silenceFrames(song.silenceBeforeMs) +
                     silenceFrames(std::max(song.toMs - song.fromMs, 0));
        }
    }

    // Every file whole under a temporary name before any takes its own: both sides and
    // both cue sheets. Until then nothing in the folder is touched.
    struct Staging {
        std::vector<files::Staged> files;
        ~Staging() {
            for (const files::Staged& s : files) files::removeTemporary(s.temporary);
        }
    } staging;
    std::int64_t before = 0;
    for (int s = 0; s < 2; ++s) {
        if (sides[s]->empty()) continue;
        const QString base = sideBaseName(request.title, s + 1);
        const QString fileName = base + formatSuffix(request.format);
        QString failure;
        std::unique_ptr<FileOutput> output =
            FileOutput::create(folder.filePath(fileName), request.format, &failure);
        if (!output)
            return failed(
                QStringLiteral("no se ha podido escribir %1: %2").arg(quoted(fileName), failure));
        std::vector<SongPlace> places;
        ExportOutcome side = renderSide(
            *sides[s], discs, *output,
            [&](std::int64_t at) { return !progress || progress(before + at, total); }, &places);
        if (side.end != ExportOutcome::End::Written) return side;
        before += output->processedFrames();
        const QString album = request.title.isEmpty()
                                  ? sideName(s + 1)
                                  : request.title + QStringLiteral(" - ") + sideName(s + 1);
        QString error = output->close(
            {request.title, sideName(s + 1), songListComment(*sides[s]), sidePerformer(*sides[s])});
        if (error.isEmpty()) error = output->stage();
        if (!error.isEmpty())
            return failed(
                QStringLiteral("no se ha podido escribir %1: %2").arg(quoted(fileName), error));
        staging.files.push_back({output->temporaryPath(), output->deviceName()});
        const QString cueName = base + QStringLiteral(".cue");
        const QString cuePath = folder.filePath(cueName);
        QString cueTemporary;
        if (const QString why = files::writeTemporary(
                cuePath, cueSheet(album, fileName, *sides[s], places), &cueTemporary);
            !why.isEmpty())
            return failed(
                QStringLiteral("no se ha podido escribir %1: %2").arg(quoted(cueName), why));
        staging.files.push_back({cueTemporary, cuePath});
    }

    // Only now does any file take its name: all of them, or none.
    const std::vector<files::Staged> staged = std::move(staging.files);
    staging.files.clear();
    if (const QString why = files::replaceAll(staged); !why.isEmpty())
        return failed(
            QStringLiteral("no se han podido poner los archivos en su sitio: %1").arg(why));
    ExportOutcome outcome;
    for (const files::Staged& s : staged) outcome.files << s.path;
    return outcome;
}

QString outcomeMessage(const ExportOutcome& outcome, const ExportRequest& request) {
    switch (outcome.end) {
        case ExportOutcome::End::Written: {
            QStringList names;
            for (const QString& path : outcome.files) names << QFileInfo(path).fileName();
            return QStringLiteral("Se han guardado las caras en la carpeta «%1»:\n\n%2")
                .arg(QDir::toNativeSeparators(request.folder), names.join(QLatin1Char('\n')));
        }
        case ExportOutcome::End::Cancelled:
            return QStringLiteral("Has cancelado la exportación: no se ha guardado ninguna cara.");
        case ExportOutcome::End::Failed:
            break;
    }
    QString error = outcome.error;
    if (!error.isEmpty()) error[0] = error[0].toUpper();
    // A sentence quoted at the end in brackets loses its own full stop: "(… leer)."
    if (error.endsWith(QLatin1String(".)"))) error.remove(error.size() - 2, 1);
    return QStringLiteral(
               "No se han guardado las caras. %1.\n\nNo ha quedado ningún archivo a "
               "medias en la carpeta, y los que ya había siguen como estaban.")
        .arg(error);
}

}  // namespace sides
