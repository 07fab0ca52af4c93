#include "levels/level_analysis.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/range_reader.h"
#include "recording/plan_position.h"

namespace levels {

namespace {

// One second of sound per read: long enough for a drive to stream, short enough for a
// cancel to be felt at once.
constexpr std::int64_t ChunkSectors = cdaudio::SectorsPerSecond;

QString songName(const catalogue::Cancion& song) {
    return QStringLiteral("la canción Nº %1 del CD Nº %2")
        .arg(song.Pista, 2, 10, QLatin1Char('0'))
        .arg(song.NumCd);
}

// Whether every song of CD number cd lies inside its track of this table, as an import
// of the disc (and any trim after it) leaves it.
bool holdsSongs(const catalogue::ProgramState& state, int cd,
                const std::vector<cdaudio::TrackInfo>& toc) {
    for (int i = 1; i <= state.NumCanciones; ++i) {
        const catalogue::Cancion& song = state.Canciones(i);
        if (song.NumCd != cd) continue;
        if (song.Pista < 1 || song.Pista > static_cast<int>(toc.size())) return false;
        const cdaudio::TrackInfo& t = toc[static_cast<std::size_t>(song.Pista - 1)];
        const std::int64_t start =
            cdaudio::sectorsToMilliseconds(std::int64_t{t.firstSector} + cdaudio::PregapSectors);
        const std::int64_t end = start + cdaudio::sectorsToMilliseconds(t.sectorCount);
        if (song.PosicionMs < start || std::int64_t{song.PosicionMs} + song.LongitudMs > end)
            return false;
    }
    return true;
}

}  // namespace

std::int32_t discFingerprint(const std::vector<cdaudio::TrackInfo>& toc) {
    std::int64_t sum = 0;
    for (const cdaudio::TrackInfo& t : toc) {
        sum = std::min<std::int64_t>(sum + cdaudio::sectorsToMilliseconds(t.sectorCount),
                                     std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(sum);
}

cdaudio::FrameRange songFrames(const catalogue::Cancion& song,
                               const std::vector<cdaudio::TrackInfo>& toc) {
    const recording::PlanPosition::Range range = recording::PlanPosition::rangeOf(song);
    return cdaudio::playedFrames(range.from, range.to, toc);
}

AnalysisPlan planAnalysis(const catalogue::ProgramState& state, cdaudio::DiscChanger& changer) {
    struct Disc {
        cdaudio::DiscSource* source = nullptr;
        std::vector<cdaudio::TrackInfo> toc;
        QByteArray identity;
        bool oneAtATime = true;
    };
    // Every disc that can be read now, the one in the drive first.
    std::vector<Disc> readable;
    std::vector<int> order;
    if (changer.inDrive() >= 0) order.push_back(changer.inDrive());
    for (int i = 0; i < changer.count(); ++i) {
        if (i != changer.inDrive() && changer.kind(i) == cdaudio::DiscChanger::Kind::LooseDisc)
            order.push_back(i);
    }
    for (const int i : order) {
        cdaudio::DiscSource& source = changer.disc(i);
        std::vector<cdaudio::TrackInfo> toc = source.tableOfContents();
        if (toc.empty()) continue;
        readable.push_back({&source, std::move(toc), source.cacheIdentity(),
                            changer.kind(i) == cdaudio::DiscChanger::Kind::Drive ||
                                !source.readsInterleaveFreely()});
    }

    AnalysisPlan plan;
    // The fingerprint alone is shared by different discs: of those that have it, a CD
    // number takes one whose tracks hold its songs where they are, and one no other CD
    // number took, if there is such a disc.
    std::map<int, const Disc*> discOf;
    std::set<const Disc*> taken;
    for (int cd = 1; cd <= state.NumCds; ++cd) {
        std::vector<const Disc*> fitting;
        for (const Disc& d : readable) {
            if (discFingerprint(d.toc) == state.DuracionCd(cd) && holdsSongs(state, cd, d.toc))
                fitting.push_back(&d);
        }
        if (fitting.empty()) continue;
        const auto free = std::find_if(fitting.begin(), fitting.end(),
                                       [&](const Disc* d) { return !taken.contains(d); });
        discOf[cd] = free != fitting.end() ? *free : fitting.front();
        taken.insert(discOf[cd]);
    }
    for (int i = 1; i <= state.NumCanciones; ++i) {
        const catalogue::Cancion& song = state.Canciones(i);
        const auto disc = discOf.find(song.NumCd);
        if (disc == discOf.end()) {
            if (std::find(plan.missingCds.begin(), plan.missingCds.end(), song.NumCd) ==
                plan.missingCds.end())
                plan.missingCds.push_back(song.NumCd);
            continue;
        }
        plan.jobs.push_back({i, disc->second->source, disc->second->identity,
                             songFrames(song, disc->second->toc), songName(song),
                             disc->second->oneAtATime});
    }
    std::sort(plan.missingCds.begin(), plan.missingCds.end());
    return plan;
}

bool measureFrames(cdaudio::DiscSource& disc, const cdaudio::FrameRange& frames,
                   const std::atomic<bool>& cancel, std::atomic<std::int64_t>& framesDone,
                   SongLevel* level, QString* error) {
    LoudnessMeter meter;
    // The frames the tape gets: read as the renderer's readers read them.
    engine::RangeReader reader(disc, disc.tableOfContents(), frames,
                               static_cast<std::int32_t>(ChunkSectors));
    std::vector<std::int16_t> buffer(reader.chunkFrames() * 2);
    for (;;) {
        if (cancel) return false;
        const std::int64_t count = reader.next(buffer.data(), error);
        if (count < 0) return false;
        if (count == 0) break;
        if (!meter.add(buffer.data(), static_cast<std::size_t>(count))) {
            *error = QStringLiteral("No queda memoria para medir el volumen.");
            return false;
        }
        framesDone += count;
    }
    *level = meter.result();
    return true;
}

LevelAnalysis::LevelAnalysis(std::vector<SongJob> jobs, const LevelCache& cache, int threads)
    : jobs_(std::move(jobs)), cache_(cache), threads_(std::max(1, threads)) {}

LevelAnalysis::~LevelAnalysis() {
    cancel();
    for (std::thread& t : workers_) {
        if (t.joinable()) t.join();
    }
}

void LevelAnalysis::start() {
    results_.assign(jobs_.size(), SongLevel{});
    cached_.assign(jobs_.size(), false);
    // A group is measured by one thread, song after song: a whole disc whose reads
    // should not jump, or one song of files. The groups of different discs take turns in the
    // queue, so that the first threads start on different discs.
    std::map<cdaudio::DiscSource*, std::vector<Group>> byDisc;
    std::vector<cdaudio::DiscSource*> discs;
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
        const SongJob& job = jobs_[j];
        // A song kept from before its quiet runs were measured is read again for them.
        if (const auto known = cache_.find(job.discIdentity, job.frames);
            known && known->quietRuns) {
            results_[j] = *known;
            cached_[j] = true;
            continue;
        }
        std::vector<Group>& groups = byDisc[job.disc];
        if (groups.empty()) discs.push_back(job.disc);
        if (groups.empty() || !job.oneAtATime) groups.emplace_back();
        groups.back().jobs.push_back(j);
        framesTotal_ += std::max<std::int64_t>(0, (job.frames.end - job.frames.first).count());
    }
    for (std::size_t round = 0;; ++round) {
        bool any = false;
        for (cdaudio::DiscSource* disc : discs) {
            std::vector<Group>& groups = byDisc[disc];
            if (round >= groups.size()) continue;
            groups_.push_back(std::move(groups[round]));
            any = true;
        }
        if (!any) break;
    }
    const int threads = std::min<int>(threads_, static_cast<int>(groups_.size()));
    running_ = threads;
    for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
}

void LevelAnalysis::work() {
    for (std::size_t g = nextGroup_++; g < groups_.size() && !cancel_; g = nextGroup_++) {
        for (const std::size_t j : groups_[g].jobs) {
            QString error;
            if (measureFrames(*jobs_[j].disc, jobs_[j].frames, cancel_, framesDone_, &results_[j],
                              &error))
                continue;
            if (!cancel_) {
                // The first failure stops the others: the analysis has no result now.
                const std::lock_guard lock(failureMutex_);
                if (!failedJob_) {
                    failedJob_ = j;
                    failure_ = error;
                }
                cancel_ = true;
            }
            break;
        }
    }
    --running_;
}

AnalysisOutcome LevelAnalysis::finish() {
    for (std::thread& t : workers_) {
        if (t.joinable()) t.join();
    }
    AnalysisOutcome outcome;
    if (failedJob_) {
        outcome.end = AnalysisOutcome::End::Failed;
        outcome.failedSong = jobs_[*failedJob_].name;
        outcome.error = failure_;
        return outcome;
    }
    if (cancel_) {
        outcome.end = AnalysisOutcome::End::Cancelled;
        return outcome;
    }
    std::vector<CachedSong> measured;
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
        outcome.levels[jobs_[j].song] = results_[j];
        if (cached_[j])
            ++outcome.fromCache;
        else
            measured.push_back({jobs_[j].discIdentity, jobs_[j].frames, results_[j]});
    }
    // A cache that cannot be written costs the next analysis its time, nothing more.
    if (!measured.empty()) cache_.store(measured, &outcome.error);
    return outcome;
}

}  // namespace levels
