#include "sides/changer_discs.h"

#include "catalogue/time_values.h"
#include "levels/level_analysis.h"

namespace sides {

namespace {

cdaudio::DiscSource* discOf(const catalogue::ProgramState& state, cdaudio::DiscChanger& changer,
                            int cd) {
    const levels::AnalysisPlan plan = levels::planAnalysis(state, changer);
    for (const levels::SongJob& job : plan.jobs) {
        if (state.Canciones(job.song).NumCd == cd) return job.disc;
    }
    return nullptr;
}

}  // namespace

DiscFinder changerDiscs(const catalogue::ProgramState& state, cdaudio::DiscChanger& changer,
                        std::function<bool(int cd)> askFor) {
    return [&state, &changer, askFor = std::move(askFor)](int cd, base::Failure* failure) {
        for (;;) {
            if (cdaudio::DiscSource* source = discOf(state, changer, cd))
                return DiscFound{source, source->tableOfContents()};
            if (!askFor) {
                if (failure) {
                    *failure = base::Failure::of(
                        base::Failure::Kind::NotFound,
                        QStringLiteral("el Cd Nº %1 no está entre los discos que se pueden "
                                       "leer ahora")
                            .arg(catalogue::plainNumber(cd)));
                }
                return DiscFound{};
            }
            // The user gave up on the disc asked for.
            if (!askFor(cd)) {
                if (failure) *failure = base::Failure::of(base::Failure::Kind::Cancelled, {});
                return DiscFound{};
            }
        }
    };
}

}  // namespace sides
