/*
 * Answers range questions on subset sums with one bitset per starting song and parity class, bit s
 * standing for a sum of s. The constructor fills the rows from the last song back: addSong merges
 * the row after with that row shifted by the song's weight. reaches then only reads, masking the
 * two end words of the range and taking the words between from a summary when rows are long.
 */
#include "plan/search_subset_sums.h"

#include <algorithm>

namespace plan {
namespace {

constexpr std::uint64_t AllBits = ~std::uint64_t{0};
// Rows up to this many words are scanned directly.
constexpr std::size_t ShortRowWords = 48;

// Bits 0 to bitCount inclusive need a place, hence the extra word: 63 gives 1 word, 64 gives 2.
std::size_t wordsFor(std::int64_t bitCount) {
    return static_cast<std::size_t>(bitCount / 64 + 1);
}

// Any bit set from low to high (inclusive) by looking at every word in between; used on
// the summaries, which are a few words long.
bool anyBitScanned(const std::uint64_t* words, std::int64_t low, std::int64_t high) {
    const auto firstWord = static_cast<std::size_t>(low >> 6);
    const auto lastWord = static_cast<std::size_t>(high >> 6);
    // For low 70 and high 75 both ends lie in word 1: lowMask drops bits 0 to 5, highMask keeps
    // bits 0 to 11, and together they leave 6 to 11.
    const std::uint64_t lowMask = AllBits << (low & 63);
    const std::uint64_t highMask = AllBits >> (63 - (high & 63));
    if (firstWord == lastWord) {
        return (words[firstWord] & lowMask & highMask) != 0;
    }
    if ((words[firstWord] & lowMask) != 0 || (words[lastWord] & highMask) != 0) {
        return true;
    }
    for (std::size_t word = firstWord + 1; word < lastWord; ++word) {
        if (words[word] != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

SubsetSums::SubsetSums(std::span<const int> lengths, std::int64_t scale, std::int64_t offset,
                       int classes, std::int64_t cap)
    : songs_(static_cast<int>(lengths.size())),
      classes_(classes == 2 ? 2 : 1),
      cap_(std::max<std::int64_t>(cap, 0)),
      words_(wordsFor(cap_)),
      summaryWords_(wordsFor(static_cast<std::int64_t>(words_))),
      summarized_(words_ > ShortRowWords) {
    const auto rows = static_cast<std::size_t>(songs_ + 1) * static_cast<std::size_t>(classes_);
    // Zero means unreachable. With two classes the odd row after the last song stays zero, because
    // the empty set has an even total length.
    bits_.assign(rows * words_, 0);
    if (summarized_) {
        summary_.assign(rows * summaryWords_, 0);
    }
    // After the last song only the empty set is left.
    row(songs_ + 1, 0)[0] = 1;
    if (summarized_) {
        summaryRow(songs_ + 1, 0)[0] = 1;
    }
    // Rows of the last songs reach only small sums; the words above stay empty.
    std::int64_t largestSum = 0;
    for (int first = songs_; first >= 1; --first) {
        const int length = lengths[static_cast<std::size_t>(first - 1)];
        const std::int64_t weight = scale * length + offset;
        // Bounds the words addSong has to touch. With cap 1000 and last weights 300 and 200, the
        // first two rows filled use 4 and then 8 of 16 words. Stopping at cap keeps the count
        // within the row.
        largestSum = std::min(cap_, largestSum + weight);
        addSong(first, weight, classes_ == 2 ? (length & 1) : 0, wordsFor(largestSum));
    }
}

// Must follow the constructor's layout, including the row length from which summaries are kept.
// Ten songs, one class and cap 6399 give 11 rows of 100 + 2 words, 8976 bytes.
std::size_t SubsetSums::bytesNeeded(int songs, int classes, std::int64_t cap) {
    const std::size_t words = wordsFor(std::max<std::int64_t>(cap, 0));
    const std::size_t summaryWords =
        words > ShortRowWords ? wordsFor(static_cast<std::int64_t>(words)) : 0;
    return static_cast<std::size_t>(songs + 1) * static_cast<std::size_t>(classes) *
           (words + summaryWords) * sizeof(std::uint64_t);
}

// The sets of songs first..n are those of first+1..n, with and without song first.
void SubsetSums::addSong(int first, std::int64_t weight, int lengthParity, std::size_t wordsUsed) {
    // Clears sums above cap that a shift pushes into the last word: cap 70 leaves bits 0 to 6 of
    // word 1.
    const std::uint64_t lastMask = AllBits >> (63 - static_cast<unsigned>(cap_ & 63));
    for (int parityClass = 0; parityClass < classes_; ++parityClass) {
        const std::uint64_t* without = row(first + 1, parityClass);
        // An odd song flips the parity, so an even total with it needs an odd rest.
        const std::uint64_t* with = row(first + 1, parityClass ^ lengthParity);
        std::uint64_t* target = row(first, parityClass);
        std::copy(without, without + wordsUsed, target);
        // A song heavier than cap fits in no kept sum, so the row stays a plain copy.
        if (weight <= cap_) {
            orShifted(with, target, weight, wordsUsed);
            target[words_ - 1] &= lastMask;
        }
        if (summarized_) {
            std::uint64_t* summary = summaryRow(first, parityClass);
            for (std::size_t word = 0; word < wordsUsed; ++word) {
                summary[word >> 6] |= std::uint64_t{target[word] != 0} << (word & 63);
            }
        }
    }
}

// target |= source << shift, over the words in use.
void SubsetSums::orShifted(const std::uint64_t* source, std::uint64_t* target, std::int64_t shift,
                           std::size_t wordsUsed) {
    const auto wordShift = static_cast<std::size_t>(shift >> 6);
    const auto bitShift = static_cast<unsigned>(shift & 63);
    if (wordShift >= wordsUsed) {
        return;
    }
    // Handled apart because the general case would shift right by 64, which is undefined.
    if (bitShift == 0) {
        for (std::size_t word = wordShift; word < wordsUsed; ++word) {
            target[word] |= source[word - wordShift];
        }
        return;
    }
    target[wordShift] |= source[0] << bitShift;
    for (std::size_t word = wordShift + 1; word < wordsUsed; ++word) {
        // The second part carries bits over a word edge: with shift 70, source bit 60 lands on bit
        // 2 of word 2, as 130 = 2 x 64 + 2.
        target[word] |= (source[word - wordShift] << bitShift) |
                        (source[word - wordShift - 1] >> (64 - bitShift));
    }
}

bool SubsetSums::reaches(int first, int parityClass, std::int64_t low, std::int64_t high) const {
    // The caller's range may start below zero or end above cap; a range wholly outside becomes
    // empty and gives false.
    low = std::max<std::int64_t>(low, 0);
    high = std::min(high, cap_);
    if (low > high || parityClass >= classes_) {
        return false;
    }
    const std::uint64_t* bits = row(first, parityClass);
    const auto firstWord = static_cast<std::int64_t>(low >> 6);
    const auto lastWord = static_cast<std::int64_t>(high >> 6);
    const std::uint64_t lowMask = AllBits << (low & 63);
    const std::uint64_t highMask = AllBits >> (63 - (high & 63));
    if (firstWord == lastWord) {
        return (bits[firstWord] & lowMask & highMask) != 0;
    }
    // The end words are read bit by bit, since a summary bit cannot tell whether the sum lies
    // inside the range.
    if ((bits[firstWord] & lowMask) != 0 || (bits[lastWord] & highMask) != 0) {
        return true;
    }
    // Neighbouring words have nothing between them; the scans below would get a reversed range and
    // could answer true wrongly.
    if (firstWord + 1 >= lastWord) {
        return false;
    }
    if (!summarized_) {
        return anyBitScanned(bits, (firstWord + 1) * 64, lastWord * 64 - 1);
    }
    // For 10 to 300 the end words are 0 and 4, so summary bits 1 to 3 decide.
    return anyBitScanned(summaryRow(first, parityClass), firstWord + 1, lastWord - 1);
}

}  // namespace plan
