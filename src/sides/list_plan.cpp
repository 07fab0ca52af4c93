#include "sides/list_plan.h"

namespace sides {

std::unique_ptr<catalogue::ProgramState> stateWithPlan(const lists::SavedList& list,
                                                       QString* error) {
    if (!list.plan) {
        if (error) {
            *error = QStringLiteral(
                "La lista no tiene un plan: ábrela en Grabeta, pulsa Calcular y guárdala otra "
                "vez.");
        }
        return nullptr;
    }
    auto state = std::make_unique<catalogue::ProgramState>();
    for (const lists::SavedDisc& disc : list.discs) {
        state->NumCds = static_cast<std::int16_t>(state->NumCds + 1);
        state->DuracionCd(state->NumCds) = disc.fingerprint;
        state->discAlbums(state->NumCds) = disc.album;
        const auto typed = static_cast<std::size_t>(state->NumCds - 1);
        if (typed < list.typedTitles.size())
            state->typedTitles(state->NumCds) = list.typedTitles[typed];
    }
    for (const lists::SavedSong& saved : list.songs) {
        state->NumCanciones = static_cast<std::int16_t>(state->NumCanciones + 1);
        state->Canciones(state->NumCanciones) = saved.song;
        if (list.sinIgualar.contains(state->NumCanciones))
            state->sinIgualar.insert(catalogue::songIdentity(*state, state->NumCanciones));
    }
    for (std::size_t k = 0; k < list.plan->Orden.size(); ++k)
        state->Orden(static_cast<int>(k) + 1) = list.plan->Orden[k];
    state->NumCaraA = list.plan->NumCaraA;
    catalogue::PlanInputs inputs = list.plan->inputs;
    for (const lists::SavedSong& saved : list.songs) inputs.songs.push_back(saved.song);
    state->planInputs = std::move(inputs);
    state->igualarVolumen = list.settings.igualarVolumen;
    state->objetivoLufs = list.objetivoLufs;
    return state;
}

}  // namespace sides
