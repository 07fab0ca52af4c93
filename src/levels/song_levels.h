#pragma once
// What the window knows of its songs' levels. The figures are kept by the song itself
// (its disc's fingerprint, its start and its length), so they stay with a song while the
// list is reordered, calculated again or partly deleted, and a trimmed song is a new song.
// The gains follow from the figures of the whole list: only once every song of it is
// measured is there a target.

#include <QString>
#include <map>
#include <optional>
#include <tuple>

#include "catalogue/program_state.h"
#include "levels/gains.h"
#include "levels/loudness.h"

namespace levels {

class SongLevels {
  public:
    // Keeps the figures of an analysis (by song index of the list as it is now).
    void take(const catalogue::ProgramState& state, const std::map<int, SongLevel>& levels);
    std::optional<SongLevel> find(const catalogue::ProgramState& state, int song) const;
    // The figures of every song of the list, by song index; nothing while one is unknown
    // or the list is empty.
    std::optional<std::map<int, SongLevel>> whole(const catalogue::ProgramState& state) const;
    // The plan of the whole list, with the user's target and the songs left out.
    std::optional<GainPlan> gains(const catalogue::ProgramState& state) const;

    // The gain a song is to be played with: its matching gain when "Igualar volumen" is on
    // and every song is measured, else exactly 0 dB.
    double playGainDb(const catalogue::ProgramState& state, int song) const;
    // The level of the reference tone: the highest peak the tape will carry, after the
    // gains where they apply; 0 dBFS when that is not known, never above it.
    double toneLevelDbfs(const catalogue::ProgramState& state) const;

    // The lines a song's tip adds: its figures and its gain with why; empty while it is
    // not measured.
    QString tip(const catalogue::ProgramState& state, int song) const;

  private:
    using Key = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    static Key keyOf(const catalogue::ProgramState& state, int song);

    std::map<Key, SongLevel> known_;
};

// What the list's state chose for the gains: the songs' lengths, the songs left out, the
// target typed by hand.
GainChoice gainChoice(const catalogue::ProgramState& state);
// "No igualar esta canción" for a song of the list.
bool leftOut(const catalogue::ProgramState& state, int song);
void setLeftOut(catalogue::ProgramState& state, int song, bool out);

// A figure as the window writes it: one decimal, a decimal comma; "-∞" for silence.
QString decibels(double value);
// A gain with its sign: "+2,5 dB", "-3,0 dB", "0,0 dB".
QString gainText(double db);

}  // namespace levels
