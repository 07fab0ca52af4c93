#pragma once
// Measuring the songs of a list in the background. Each song is read through its disc's
// DiscSource over exactly the frames the device plays for it (its start and length,
// trims included, converted as the device converts From and To), and measured by
// libebur128, up to the number of threads asked for at once. The songs of a disc whose
// reads should not jump (a drive, an image) are read one after the other; those of files,
// and of different discs, side by side. Songs the cache knows are not read at all.
//
// The analysis is all or nothing: only when every song is measured are the figures
// handed out and written to the cache; a cancel or a failed read leaves both untouched
// and names the song.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "catalogue/program_state.h"
#include "cdaudio/cd_audio_device.h"
#include "cdaudio/disc_changer.h"
#include "levels/level_cache.h"
#include "levels/loudness.h"

namespace levels {

struct SongJob {
    int song = 0;  // index in the song table
    cdaudio::DiscSource* disc = nullptr;
    QByteArray discIdentity;
    cdaudio::FrameRange frames;
    QString name;  // how a message names it: "la canción Nº 03 del CD Nº 2"
    // A disc in a drive or an image: its songs are read one after the other, never two
    // at once, so that the reads do not jump to and fro. The songs of files are measured
    // side by side (their reads still take turns, the measuring does not).
    bool oneAtATime = true;
};

struct AnalysisPlan {
    std::vector<SongJob> jobs;
    // CD numbers with songs in the list whose disc cannot be read now (not in the
    // changer, or a drive holding another disc).
    std::vector<int> missingCds;
};

// The disc check's fingerprint of a table of contents: the sum of its tracks' lengths in
// milliseconds, as the import adds them up.
std::int32_t discFingerprint(const std::vector<cdaudio::TrackInfo>& toc);

// The jobs for songs 1..NumCanciones of the list. Each CD number takes the changer's disc
// whose fingerprint is its DuracionCd and whose tracks hold its songs, the one in the
// drive first, and among discs alike one that no other CD number took; a drive counts
// only for the disc it holds now, a loose disc (an image, files, a demo disc) always.
AnalysisPlan planAnalysis(const catalogue::ProgramState& state, cdaudio::DiscChanger& changer);

// The frames one song is read over, as the device plays From..To.
cdaudio::FrameRange songFrames(const catalogue::Cancion& song,
                               const std::vector<cdaudio::TrackInfo>& toc);

// Reads and measures [frames.first, frames.end) of a disc (absolute frames, the pregap
// counted). Frames before the program area read as silence. Stops early when cancel is
// set (the result is then meaningless). framesDone grows as it reads.
bool measureFrames(cdaudio::DiscSource& disc, const cdaudio::FrameRange& frames,
                   const std::atomic<bool>& cancel, std::atomic<std::int64_t>& framesDone,
                   SongLevel* level, QString* error);

struct AnalysisOutcome {
    enum class End { Measured, Cancelled, Failed };
    End end = End::Measured;
    std::map<int, SongLevel> levels;  // by song index; only when Measured
    QString failedSong;               // the job's name, when Failed
    QString error;                    // why it failed, or why the cache was not written
    int fromCache = 0;                // songs that were not read
};

class LevelAnalysis {
  public:
    // The cache must outlive the analysis; so must the discs.
    LevelAnalysis(std::vector<SongJob> jobs, const LevelCache& cache, int threads);
    ~LevelAnalysis();  // cancels and waits
    LevelAnalysis(const LevelAnalysis&) = delete;
    LevelAnalysis& operator=(const LevelAnalysis&) = delete;

    // Takes what the cache knows and starts the threads for the rest.
    void start();
    void cancel() { cancel_ = true; }
    bool done() const { return running_ == 0; }
    // Frames read so far, and the frames to read in all (songs from the cache not counted).
    std::int64_t framesDone() const { return framesDone_; }
    std::int64_t framesTotal() const { return framesTotal_; }
    // Waits for the threads; the outcome, the cache written when every song was measured.
    AnalysisOutcome finish();

  private:
    struct Group {
        std::vector<std::size_t> jobs;
    };
    void work();

    std::vector<SongJob> jobs_;
    const LevelCache& cache_;
    int threads_;
    std::vector<SongLevel> results_;
    std::vector<bool> cached_;
    std::vector<Group> groups_;
    std::atomic<std::size_t> nextGroup_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<int> running_{0};
    std::atomic<std::int64_t> framesDone_{0};
    std::int64_t framesTotal_ = 0;
    std::mutex failureMutex_;
    std::optional<std::size_t> failedJob_;
    QString failure_;
    std::vector<std::thread> workers_;
};

}  // namespace levels
