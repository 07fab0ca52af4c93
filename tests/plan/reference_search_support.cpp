#include "plan/reference_search_support.h"

#include <algorithm>
#include <vector>

#include "catalogue/sound_length.h"

namespace plan {
namespace {

class ReferenceSearch {
  public:
    ReferenceSearch(catalogue::ProgramState& state, SearchHooks& hooks, SearchMemory& memory,
                    ReferenceVisit visit, bool withSilence)
        : state_(state),
          hooks_(hooks),
          memory_(memory),
          visit_(visit),
          withSilence_(withSilence),
          usada_(static_cast<std::size_t>(state.NumCanciones) + 1, false),
          seleccion_(static_cast<std::size_t>(state.NumCanciones) + 2, 0),
          restante_(catalogue::secondsToFrames(state.TiempoCaraA)) {}

    SearchResult run() {
        step(1, 1);
        return SearchResult{mejor_};
    }

  private:
    // Every time in frames: a song's real length, the sides' capacities.
    std::int64_t length(int song) const { return catalogue::songFrames(state_.Canciones(song)); }
    std::int64_t capacityB() const { return catalogue::secondsToFrames(state_.TiempoCaraB); }
    std::int64_t total() const { return catalogue::totalFrames(state_); }
    std::int64_t placed() const {
        return catalogue::secondsToFrames(state_.TiempoCaraA) - restante_;
    }

    void step(int nivel, int first) {
        if (state_.Parar) {
            return;
        }
        const int start = visit_ == ReferenceVisit::AscendingSets ? first : 1;
        for (int song = start; song <= state_.NumCanciones; ++song) {
            if (usada_[static_cast<std::size_t>(song)] || restante_ < length(song)) {
                continue;
            }
            restante_ -= length(song);
            usada_[static_cast<std::size_t>(song)] = true;
            seleccion_[static_cast<std::size_t>(nivel)] = static_cast<std::int16_t>(song);
            const bool descend = withSilence_ ? evaluateWithSilence(nivel) : evaluateWithout(nivel);
            if (descend) {
                step(nivel + 1, song + 1);
            }
            usada_[static_cast<std::size_t>(song)] = false;
            restante_ += length(song);
        }
    }

    std::int64_t shortestNotPlaced() const {
        std::int64_t shortest = -1;
        for (int song = 1; song <= state_.NumCanciones; ++song) {
            if (!usada_[static_cast<std::size_t>(song)] &&
                (shortest < 0 || length(song) < shortest)) {
                shortest = length(song);
            }
        }
        return std::max<std::int64_t>(shortest, 0);
    }

    bool evaluateWithout(int nivel) {
        const std::int64_t restante = restante_;
        const std::int64_t shortest = shortestNotPlaced();
        if (restante <= shortest) {
            if (++memory_.PasosSinSilencio % 10000 == 0) {
                memory_.PasosSinSilencio = 0;
                hooks_.progressRefresh();
            }
            if (mejor_ > restante) {
                const std::int64_t libreB = capacityB() - (total() - placed());
                if (libreB >= 0) {
                    accept(nivel, restante, libreB);
                }
            }
        }
        return restante >= shortest;
    }

    bool evaluateWithSilence(int nivel) {
        if (++memory_.PasosConSilencio % 5000 == 0) {
            memory_.PasosConSilencio = 0;
            hooks_.progressRefresh();
        }
        const std::int64_t silence = catalogue::silenceFrames(hooks_.silenceSeconds());
        const std::int64_t restante = restante_;
        const int n = state_.NumCanciones;
        const std::int64_t silencioA = (nivel - 1) * silence;
        // Side B: its capacity less the songs not on side A and the silences between them.
        std::int64_t libreB = capacityB();
        if (n != nivel) {
            libreB = capacityB() - (total() - placed()) - (n - nivel - 1) * silence;
        }
        if (mejor_ == NoPlan) {
            memory_.MejorLibreA = NoPlan;
        }
        const std::int64_t libreA = restante - silencioA;
        if (memory_.MejorLibreA <= libreA || libreA < 0) {
            libreB = -1;
        }
        if (libreB >= 0) {
            accept(nivel, libreA, libreB);
            memory_.MejorLibreA = libreA;
        }
        return true;
    }

    void accept(int nivel, std::int64_t freeA, std::int64_t freeB) {
        // The limit is in seconds.
        if (freeA == 0 ||
            (hooks_.untilLimit() && hooks_.limitSeconds() * 75.0 >= static_cast<double>(freeA))) {
            state_.Parar = true;
        }
        hooks_.showCandidate(freeA, freeB);
        hooks_.yieldEvents();
        mejor_ = restante_;
        state_.NumCaraA = static_cast<std::int16_t>(nivel);
        for (int position = 1; position <= nivel; ++position) {
            state_.Orden(position) = seleccion_[static_cast<std::size_t>(position)];
        }
    }

    catalogue::ProgramState& state_;
    SearchHooks& hooks_;
    SearchMemory& memory_;
    ReferenceVisit visit_;
    bool withSilence_;
    std::vector<bool> usada_;
    std::vector<std::int16_t> seleccion_;
    std::int64_t restante_;
    std::int64_t mejor_ = NoPlan;
};

}  // namespace

SearchResult referenceBuscaConSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                                       SearchMemory& memory, ReferenceVisit visit) {
    return ReferenceSearch(state, hooks, memory, visit, true).run();
}

SearchResult referenceBuscaSinSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                                       SearchMemory& memory, ReferenceVisit visit) {
    return ReferenceSearch(state, hooks, memory, visit, false).run();
}

}  // namespace plan
