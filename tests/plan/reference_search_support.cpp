#include "plan/reference_search_support.h"

#include <algorithm>
#include <vector>

#include "catalogue/time_values.h"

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
          seleccion_(static_cast<std::size_t>(state.NumCanciones) + 2, 0) {}

    SearchResult run() {
        step(1, 1);
        return SearchResult{mejor_};
    }

  private:
    int length(int song) const { return state_.Canciones(song).Segundos; }

    void step(int nivel, int first) {
        if (state_.Parar) {
            return;
        }
        const int start = visit_ == ReferenceVisit::AscendingSets ? first : 1;
        for (int song = start; song <= state_.NumCanciones; ++song) {
            if (usada_[static_cast<std::size_t>(song)] || state_.TiempoCaraA < length(song)) {
                continue;
            }
            state_.TiempoCaraA = static_cast<std::int16_t>(state_.TiempoCaraA - length(song));
            usada_[static_cast<std::size_t>(song)] = true;
            seleccion_[static_cast<std::size_t>(nivel)] = static_cast<std::int16_t>(song);
            const bool descend = withSilence_ ? evaluateWithSilence(nivel) : evaluateWithout(nivel);
            if (descend) {
                step(nivel + 1, song + 1);
            }
            usada_[static_cast<std::size_t>(song)] = false;
            state_.TiempoCaraA = static_cast<std::int16_t>(state_.TiempoCaraA + length(song));
        }
    }

    int shortestNotPlaced() const {
        int shortest = -1;
        for (int song = 1; song <= state_.NumCanciones; ++song) {
            if (!usada_[static_cast<std::size_t>(song)] &&
                (shortest < 0 || length(song) < shortest)) {
                shortest = length(song);
            }
        }
        return std::max(shortest, 0);
    }

    bool evaluateWithout(int nivel) {
        const int restante = state_.TiempoCaraA;
        const int shortest = shortestNotPlaced();
        if (restante <= shortest) {
            if (++memory_.PasosSinSilencio % 10000 == 0) {
                memory_.PasosSinSilencio = 0;
                hooks_.progressRefresh();
            }
            if (mejor_ > restante) {
                const int libreB =
                    state_.TiempoCaraB - (state_.TiempoTotal - (state_.TiempoCaraB - restante));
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
        const double silence = hooks_.silenceSeconds();
        const int restante = state_.TiempoCaraA;
        const int n = state_.NumCanciones;
        const int silencioA = catalogue::roundHalfEven16((nivel - 1) * silence);
        int libreB = state_.TiempoCaraB;
        if (n != nivel) {
            libreB = catalogue::roundHalfEven16(
                state_.TiempoCaraB -
                (state_.TiempoTotal - (state_.TiempoCaraB - (n - nivel - 1) * silence - restante)));
        }
        if (mejor_ == NoPlan) {
            memory_.MejorLibreA = NoPlan;
        }
        const int libreA = restante - silencioA;
        if (memory_.MejorLibreA <= libreA || libreA < 0) {
            libreB = -1;
        }
        if (libreB >= 0) {
            accept(nivel, libreA, libreB);
            memory_.MejorLibreA = static_cast<std::int16_t>(libreA);
        }
        return true;
    }

    void accept(int nivel, int freeA, int freeB) {
        if (freeA == 0 || (hooks_.untilLimit() && hooks_.limitSeconds() >= freeA)) {
            state_.Parar = true;
        }
        hooks_.showCandidate(static_cast<std::int16_t>(freeA), static_cast<std::int16_t>(freeB));
        hooks_.yieldEvents();
        mejor_ = state_.TiempoCaraA;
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
    std::int16_t mejor_ = NoPlan;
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
