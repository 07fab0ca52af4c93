#pragma once
// The plan search as first written, kept only to measure the real one against: every
// ordering of the songs, no bounds, the shared cursor into the sorted lengths that cuts
// the search without silence, and acceptance with silence only when the raw free time
// drops as well. It finds less than the real search in some cases (equal lengths, a
// candidate with more songs and less free time after silences); what matters here is
// how long it takes. It counts the songs' whole seconds (and shows free time in them).

#include <cstdint>
#include <vector>

#include "catalogue/program_state.h"
#include "catalogue/time_values.h"
#include "plan/plan_search.h"

namespace bench {

class FirstWrittenSearch {
  public:
    // As first written: in whole seconds, 32767 for no plan.
    static constexpr std::int16_t NoPlan = 32767;

    FirstWrittenSearch(catalogue::ProgramState& state, plan::SearchHooks& hooks,
                       plan::SearchMemory& memory)
        : state_(state),
          hooks_(hooks),
          memory_(memory),
          usada_(static_cast<std::size_t>(state.NumCanciones) + 1, false),
          seleccion_(static_cast<std::size_t>(state.NumCanciones) + 2, 0) {
        ordenaDuraciones();
    }

    std::int16_t buscaConSilencio() {
        conSilencio(1, state_.TiempoCaraA);
        return mejor_;
    }

    std::int16_t buscaSinSilencio() {
        sinSilencio(1, state_.TiempoCaraA);
        return mejor_;
    }

  private:
    int length(int song) const { return state_.Canciones(song).Segundos; }

    // Positions after the last song read as 0.
    int duracion(int position) const {
        return position >= 1 && position <= state_.NumCanciones
                   ? duraciones_[static_cast<std::size_t>(position)]
                   : 0;
    }

    void ordenaDuraciones() {
        const int n = state_.NumCanciones;
        duraciones_.assign(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 1; i <= n; ++i) {
            duraciones_[static_cast<std::size_t>(i)] = length(i);
        }
        for (int i = 2; i <= n; ++i) {
            for (int j = n; j >= i; --j) {
                auto& before = duraciones_[static_cast<std::size_t>(j - 1)];
                auto& after = duraciones_[static_cast<std::size_t>(j)];
                if (before > after) {
                    std::swap(before, after);
                }
            }
        }
    }

    void conSilencio(int nivel, std::int16_t& restante) {
        if (state_.Parar) {
            return;
        }
        const int n = state_.NumCanciones;
        for (int i = 1; i <= n; ++i) {
            if (usada_[static_cast<std::size_t>(i)] || restante < length(i)) {
                continue;
            }
            restante = static_cast<std::int16_t>(restante - length(i));
            usada_[static_cast<std::size_t>(i)] = true;
            seleccion_[static_cast<std::size_t>(nivel)] = static_cast<std::int16_t>(i);
            if (++memory_.PasosConSilencio % 5000 == 0) {
                memory_.PasosConSilencio = 0;
                hooks_.progressRefresh();
            }
            if (mejor_ > restante) {
                const double g = hooks_.silenceSeconds();
                memory_.SilencioA = catalogue::roundHalfEven16((nivel - 1) * g);
                memory_.LibreBConSilencio =
                    n != nivel ? catalogue::roundHalfEven16(
                                     state_.TiempoCaraB -
                                     (state_.TiempoTotal -
                                      (state_.TiempoCaraB - (n - nivel - 1) * g - restante)))
                               : state_.TiempoCaraB;
                if (mejor_ == NoPlan) {
                    memory_.MejorLibreA = NoPlan;
                }
                const int libreA = restante - memory_.SilencioA;
                if (memory_.MejorLibreA <= libreA || libreA < 0) {
                    memory_.LibreBConSilencio = -1;
                }
                if (memory_.LibreBConSilencio >= 0) {
                    accept(nivel, restante, libreA, memory_.LibreBConSilencio);
                    memory_.MejorLibreA = static_cast<std::int16_t>(libreA);
                }
            }
            conSilencio(nivel + 1, restante);
            usada_[static_cast<std::size_t>(i)] = false;
            restante = static_cast<std::int16_t>(restante + length(i));
        }
    }

    void sinSilencio(int nivel, std::int16_t& restante) {
        if (state_.Parar) {
            return;
        }
        const int n = state_.NumCanciones;
        for (int i = 1; i <= n; ++i) {
            if (usada_[static_cast<std::size_t>(i)] || restante < length(i)) {
                continue;
            }
            restante = static_cast<std::int16_t>(restante - length(i));
            usada_[static_cast<std::size_t>(i)] = true;
            seleccion_[static_cast<std::size_t>(nivel)] = static_cast<std::int16_t>(i);
            if (duracion(cursor_) == length(i)) {
                ++cursor_;
            }
            if (restante <= duracion(cursor_)) {
                if (++memory_.PasosSinSilencio % 10000 == 0) {
                    memory_.PasosSinSilencio = 0;
                    hooks_.progressRefresh();
                }
                if (mejor_ > restante) {
                    memory_.LibreBSinSilencio = static_cast<std::int16_t>(
                        state_.TiempoCaraB -
                        (state_.TiempoTotal - (state_.TiempoCaraB - restante)));
                    if (memory_.LibreBSinSilencio >= 0) {
                        accept(nivel, restante, restante, memory_.LibreBSinSilencio);
                    }
                }
            }
            if (restante >= duracion(cursor_)) {
                sinSilencio(nivel + 1, restante);
            }
            usada_[static_cast<std::size_t>(i)] = false;
            restante = static_cast<std::int16_t>(restante + length(i));
            if (duracion(cursor_) > length(i)) {
                --cursor_;
            }
        }
    }

    void accept(int nivel, std::int16_t restante, int freeA, int freeB) {
        if (freeA == 0 || (hooks_.untilLimit() && hooks_.limitSeconds() >= freeA)) {
            state_.Parar = true;
        }
        hooks_.showCandidate(freeA, freeB);
        hooks_.yieldEvents();
        mejor_ = restante;
        state_.NumCaraA = static_cast<std::int16_t>(nivel);
        for (int k = 1; k <= nivel; ++k) {
            state_.Orden(k) = seleccion_[static_cast<std::size_t>(k)];
        }
    }

    catalogue::ProgramState& state_;
    plan::SearchHooks& hooks_;
    plan::SearchMemory& memory_;
    std::vector<bool> usada_;
    std::vector<std::int16_t> seleccion_;
    std::vector<int> duraciones_;
    int cursor_ = 1;
    std::int16_t mejor_ = NoPlan;
};

}  // namespace bench
