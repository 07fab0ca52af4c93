#include "levels/song_levels.h"

#include <algorithm>
#include <cmath>

namespace levels {

QString decibels(double value) {
    if (!std::isfinite(value))
        return value < 0 ? QStringLiteral("-\u221E") : QStringLiteral("\u221E");
    // -0,0 reads as a fault; a figure that rounds to zero is zero.
    const double rounded = std::round(value * 10.0) / 10.0;
    return QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 1)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

QString gainText(double db) {
    const QString text = decibels(db);
    return (std::round(db * 10.0) > 0 ? QStringLiteral("+") : QString()) + text +
           QStringLiteral(" dB");
}

GainChoice gainChoice(const catalogue::ProgramState& state) {
    GainChoice choice;
    for (int i = 1; i <= state.NumCanciones; ++i) {
        choice.seconds[i] = state.Canciones(i).LongitudMs / 1000.0;
        if (leftOut(state, i)) choice.leftOut.insert(i);
    }
    choice.targetLufs = state.objetivoLufs;
    return choice;
}

bool leftOut(const catalogue::ProgramState& state, int song) {
    return song >= 1 && song <= state.NumCanciones &&
           state.sinIgualar.contains(catalogue::songIdentity(state, song));
}

void setLeftOut(catalogue::ProgramState& state, int song, bool out) {
    if (song < 1 || song > state.NumCanciones) return;
    if (out)
        state.sinIgualar.insert(catalogue::songIdentity(state, song));
    else
        state.sinIgualar.erase(catalogue::songIdentity(state, song));
}

SongLevels::Key SongLevels::keyOf(const catalogue::ProgramState& state, int song) {
    const catalogue::Cancion& s = state.Canciones(song);
    const std::int32_t fingerprint =
        s.NumCd >= 1 && s.NumCd <= catalogue::MaxCds ? state.DuracionCd(s.NumCd) : 0;
    return {fingerprint, s.PosicionMs, s.LongitudMs};
}

void SongLevels::take(const catalogue::ProgramState& state,
                      const std::map<int, SongLevel>& levels) {
    for (const auto& [song, level] : levels) {
        if (song >= 1 && song <= state.NumCanciones) known_[keyOf(state, song)] = level;
    }
}

std::optional<SongLevel> SongLevels::find(const catalogue::ProgramState& state, int song) const {
    if (song < 1 || song > state.NumCanciones) return std::nullopt;
    const auto found = known_.find(keyOf(state, song));
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::map<int, SongLevel>> SongLevels::whole(
    const catalogue::ProgramState& state) const {
    if (state.NumCanciones < 1) return std::nullopt;
    std::map<int, SongLevel> all;
    for (int i = 1; i <= state.NumCanciones; ++i) {
        const auto level = find(state, i);
        if (!level) return std::nullopt;
        all[i] = *level;
    }
    return all;
}

std::optional<GainPlan> SongLevels::gains(const catalogue::ProgramState& state) const {
    const auto all = whole(state);
    if (!all) return std::nullopt;
    return planGains(*all, gainChoice(state));
}

double SongLevels::playGainDb(const catalogue::ProgramState& state, int song) const {
    if (!state.igualarVolumen) return 0.0;
    const auto plan = gains(state);
    if (!plan) return 0.0;
    const auto found = plan->gainDb.find(song);
    return found == plan->gainDb.end() ? 0.0 : found->second;
}

double SongLevels::toneLevelDbfs(const catalogue::ProgramState& state) const {
    const auto all = whole(state);
    if (!all) return 0.0;
    std::optional<GainPlan> plan;
    if (state.igualarVolumen) plan = planGains(*all, gainChoice(state));
    const double peak = highestPeakDbtp(*all, plan ? &*plan : nullptr);
    return std::isfinite(peak) ? std::min(peak, 0.0) : 0.0;
}

QString SongLevels::tip(const catalogue::ProgramState& state, int song) const {
    const auto level = find(state, song);
    if (!level) return {};
    QString text = level->silent()
                       ? QStringLiteral("Volumen: silencio")
                       : QStringLiteral("Volumen: %1 LUFS, pico real %2 dBTP")
                             .arg(decibels(level->loudnessLufs), decibels(level->truePeakDbtp));
    const auto plan = gains(state);
    if (!plan) return text;
    const auto gain = plan->gainDb.find(song);
    if (gain == plan->gainDb.end()) return text;
    QString why;
    if (plan->leftOut.contains(song))
        why = QStringLiteral("no se iguala: conserva su volumen");
    else if (level->silent())
        why = QStringLiteral("es silencio");
    else if (plan->limited(song))
        why = QStringLiteral("limitada por su pico: queda %1 dB por debajo del objetivo")
                  .arg(decibels(plan->belowDb.at(song)));
    else
        why = QStringLiteral("llega al objetivo de %1 LUFS").arg(decibels(plan->targetLufs));
    return text + QStringLiteral("\nGanancia al igualar el volumen: %1 (%2)")
                      .arg(gainText(gain->second), why);
}

}  // namespace levels
