#pragma once
// Which sums the songs from a given position to the last one can make, for every such
// position at once. The search asks it whether some set of the songs still to come could
// bring a candidate into the range where it would be accepted; a "no" lets it skip the
// whole branch without changing what it finds.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plan {

class SubsetSums {
  public:
    // lengths[k] is the length of song k + 1, which weighs scale x length + offset (never
    // negative). With two classes the sums are kept apart by the parity of the songs'
    // total length. Sums above cap are never asked for and are not kept.
    SubsetSums(std::span<const int> lengths, std::int64_t scale, std::int64_t offset, int classes,
               std::int64_t cap);

    // Whether some subset of the songs first..n (the empty one among them) whose total
    // length has the parity of the class sums to a value in low..high.
    bool reaches(int first, int parityClass, std::int64_t low, std::int64_t high) const;

    // What the tables take, so that a caller can choose a cheaper bound beforehand.
    static std::size_t bytesNeeded(int songs, int classes, std::int64_t cap);

  private:
    std::size_t rowIndex(int first, int parityClass) const {
        return static_cast<std::size_t>(first - 1) * static_cast<std::size_t>(classes_) +
               static_cast<std::size_t>(parityClass);
    }
    std::uint64_t* row(int first, int parityClass) {
        return bits_.data() + rowIndex(first, parityClass) * words_;
    }
    const std::uint64_t* row(int first, int parityClass) const {
        return bits_.data() + rowIndex(first, parityClass) * words_;
    }
    std::uint64_t* summaryRow(int first, int parityClass) {
        return summary_.data() + rowIndex(first, parityClass) * summaryWords_;
    }
    const std::uint64_t* summaryRow(int first, int parityClass) const {
        return summary_.data() + rowIndex(first, parityClass) * summaryWords_;
    }
    void addSong(int first, std::int64_t weight, int lengthParity, std::size_t wordsUsed);
    static void orShifted(const std::uint64_t* source, std::uint64_t* target, std::int64_t shift,
                          std::size_t wordsUsed);

    int songs_;
    int classes_;
    std::int64_t cap_;
    std::size_t words_;
    std::size_t summaryWords_;
    std::vector<std::uint64_t> bits_;
    // One bit per word of bits_: set when that word has any bit set, so that a wide range
    // is answered from a few words. Short rows go without.
    bool summarized_;
    std::vector<std::uint64_t> summary_;
};

}  // namespace plan
