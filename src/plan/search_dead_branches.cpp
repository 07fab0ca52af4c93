/*
 * Keeps a set of branch states, each packed into one 64-bit word, in an open-addressed hash table.
 * An insertion checks the load first and may double the table, then probes forward from the hashed
 * slot to the same key or an empty slot. Lookups walk the same path, so an empty slot proves
 * absence.
 */
#include "plan/search_dead_branches.h"

namespace plan {
namespace {

// Sizes must stay powers of two: masking with size - 1 picks the slot and wraps the probe.
constexpr std::size_t firstSlotCount = std::size_t{1} << 12;
constexpr std::size_t largestSlotCount = std::size_t{1} << 21;  // 16 MB
constexpr std::uint64_t emptySlot = 0;

}  // namespace

DeadBranches::DeadBranches() : slots_(firstSlotCount, emptySlot) {}

// Never 0: the song position is at least 1.
std::uint64_t DeadBranches::key(int first, int placedSeconds, int placedSongs) {
    // Position 2 with 3 songs and 100 seconds packs as 2 << 44 | 3 << 24 | 100.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 44) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(placedSongs) & 0xFFFFF) << 24) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(placedSeconds)) & 0xFFFFFF);
}

std::size_t DeadBranches::slot(std::uint64_t value) const {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    return static_cast<std::size_t>(value) & (slots_.size() - 1);
}

bool DeadBranches::contains(int first, int placedSeconds, int placedSongs) const {
    const std::uint64_t wanted = key(first, placedSeconds, placedSongs);
    for (std::size_t index = slot(wanted);; index = (index + 1) & (slots_.size() - 1)) {
        if (slots_[index] == wanted) {
            return true;
        }
        if (slots_[index] == emptySlot) {
            return false;
        }
    }
}

void DeadBranches::insert(int first, int placedSeconds, int placedSongs) {
    // At least a quarter stays empty, so every probe ends; 4096 slots grow at 3072 entries.
    if (used_ >= slots_.size() / 4 * 3) {
        if (slots_.size() >= largestSlotCount) {
            return;
        }
        grow();
    }
    store(key(first, placedSeconds, placedSongs));
}

void DeadBranches::store(std::uint64_t wanted) {
    for (std::size_t index = slot(wanted);; index = (index + 1) & (slots_.size() - 1)) {
        if (slots_[index] == wanted) {
            return;
        }
        if (slots_[index] == emptySlot) {
            slots_[index] = wanted;
            ++used_;
            return;
        }
    }
}

void DeadBranches::grow() {
    std::vector<std::uint64_t> old(slots_.size() * 2, emptySlot);
    old.swap(slots_);
    // Slots depend on the table size, so each key is stored, and counted, again.
    used_ = 0;
    for (const std::uint64_t value : old) {
        if (value != emptySlot) {
            store(value);
        }
    }
}

}  // namespace plan
