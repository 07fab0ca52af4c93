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
    return planGains(*all);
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
    if (state.igualarVolumen) plan = planGains(*all);
    const double peak = highestPeakDbtp(*all, plan ? &*plan : nullptr);
    return std::isfinite(peak) ? std::min(peak, 0.0) : 0.0;
}

QString SongLevels::tip(const catalogue::ProgramState& state, int song) const {
    const auto level = find(state, song);
    if (!level) return {};
    if (level->silent()) return QStringLiteral("Volumen: silencio");
    QString text = QStringLiteral("Volumen: %1 LUFS, pico real %2 dBTP")
                       .arg(decibels(level->loudnessLufs), decibels(level->truePeakDbtp));
    if (const auto plan = gains(state)) {
        const auto gain = plan->gainDb.find(song);
        if (gain != plan->gainDb.end())
            text +=
                QStringLiteral("\nGanancia al igualar el volumen: %1").arg(gainText(gain->second));
    }
    return text;
}

}  // namespace levels
