#pragma once
// The sides of a plan as audio files: each side rendered by the engine's renderer, the
// tape's own (each song's range read by its reader thread, through the song's gain stage,
// the silences counted in frames as the player counts them), into a FileOutput, tagged, with
// a cue sheet beside it that makes the side a disc --drive reads back. Both sides are
// written whole or not at all.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/failure.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_source.h"
#include "recording/side_program.h"
#include "sides/file_output.h"

namespace sides {

// The engine's conversions, in one place: a silence of ms milliseconds is this many
// frames of silence, and a song's From..To these frames of its disc.
std::int64_t silenceFrames(std::int32_t ms);
cdaudio::FrameRange rangeFrames(const recording::SideSong& song,
                                const std::vector<cdaudio::TrackInfo>& toc);

// The disc of a CD number, ready to be read: its source and table of contents. A null
// source when it cannot be had: the failure says why (the export then fails with its
// text), or is Cancelled where the user gave up (the export ends cancelled).
struct DiscFound {
    cdaudio::DiscSource* source = nullptr;
    std::vector<cdaudio::TrackInfo> toc;
};
using DiscFinder = std::function<DiscFound(int cd, base::Failure* failure)>;

// Called as the export goes on, with the frames written so far of the frames of both
// sides; false cancels.
using Progress = std::function<bool(std::int64_t done, std::int64_t total)>;

// Where a song lies in its side's file, in frames from the file's start.
struct SongPlace {
    std::int64_t silenceStart = 0;
    std::int64_t songStart = 0;
    std::int64_t songEnd = 0;
};

struct ExportRequest {
    QString folder;
    QString title;  // the tape's, as the card would have it
    Format format = Format::Flac;
};

struct ExportOutcome {
    enum class End { Written, Cancelled, Failed };
    End end = End::Written;
    QString error;  // when Failed: why, a whole sentence in Spanish
    // The files written, full paths (the sides and their cue sheets), when Written.
    QStringList files;
};

// The side's name: "Cara A", "Cara B".
QString sideName(int side);
// The file name of a side without its suffix: "<title> - Cara A", the title made safe for a
// file name and a cue sheet, and cut short ("…") where the name would pass 255 bytes. The
// tags and the cue sheet's TITLE keep the title whole.
QString sideBaseName(const QString& title, int side);

// The cue sheet of one side: the side's performer (sidePerformer) where it has one, FILE
// naming the side's file, a TRACK per song with its
// TITLE and PERFORMER where known, the silence before a song as INDEX 00 and INDEX 01 at
// its first frame. Positions go to the nearest CD frame (1/75 s, 588 frames).
QByteArray cueSheet(const QString& album, const QString& fileName,
                    const std::vector<recording::SideSong>& songs,
                    const std::vector<SongPlace>& places);
// The performer every song of a side has, where they all have the same one; else empty.
QString sidePerformer(const std::vector<recording::SideSong>& songs);
// The song list for the files' comment, a line a song.
QString songListComment(const std::vector<recording::SideSong>& songs);

// Renders one side into output. places gets where each song went. Fails with the text for
// the user, or ends Cancelled when progress said so.
ExportOutcome renderSide(const std::vector<recording::SideSong>& songs, const DiscFinder& discs,
                         cdaudio::PcmOutput& output, const std::function<bool(std::int64_t)>& wrote,
                         std::vector<SongPlace>* places);

// The files of the export that are in the folder already, by name: the export would
// replace them.
QStringList filesInTheWay(const recording::SideProgram& program, const ExportRequest& request);

// Writes both sides (a side without songs gets no file) into the folder: every file whole
// under a hidden temporary name first, then all renamed over their names at once
// (files::replaceAll), so that a failure or a cancel leaves the folder as it was, the
// files of an earlier export of the same names included. Hidden temporaries an export
// killed before left in the folder are removed first. On the caller's thread.
ExportOutcome exportSides(const recording::SideProgram& program, const ExportRequest& request,
                          const DiscFinder& discs, const Progress& progress);
// The same on a worker thread, as fast as the discs read, while the caller's thread goes
// on with its events: discs are found (and asked for) on the caller's thread, and progress
// is called there too; the worker waits for their answers.
ExportOutcome exportSidesOnWorker(const recording::SideProgram& program,
                                  const ExportRequest& request, const DiscFinder& discs,
                                  const Progress& progress);

// The box at the end, in Spanish.
QString outcomeMessage(const ExportOutcome& outcome, const ExportRequest& request);

}  // namespace sides
