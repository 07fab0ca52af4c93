// The table of sums by count of songs against a plain table of every suffix, count and
// sum, on random lists: short ones with equal lengths and zeros, long dense ones whose
// rows fill whole words of bits, and rows cut short by their limits.

#include "plan/search_counted_sums.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace plan {
namespace {

TEST(CountedSums, AnswersWhatTheSongsOfEachSuffixMake) {
    std::mt19937 random(77u);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int round = 0; round < 40; ++round) {
        const bool dense = round % 2 == 1;
        const int songs = dense ? between(40, 70) : between(0, 11);
        std::vector<int> lengths;
        for (int song = 0; song < songs; ++song) {
            lengths.push_back(dense                ? between(0, 6) + (between(0, 9) == 0 ? 70 : 0)
                              : between(0, 3) == 0 ? between(0, 2)
                                                   : between(1, 150));
        }
        // Limits that fall with the count, as side A's do with more silences.
        const int top = between(0, 700);
        const int fall = between(0, dense ? 8 : 90);
        std::vector<int> largestSum;
        for (int count = 0; count <= songs + 1; ++count) {
            largestSum.push_back(count == 0 ? 0 : top - fall * count);
        }
        const CountedSums sums(lengths, largestSum);

        // made[count][sum] for songs first..n, from the last song back.
        constexpr int Sums = 800;
        std::vector<std::vector<bool>> made(static_cast<std::size_t>(songs) + 1,
                                            std::vector<bool>(Sums + 1, false));
        made[0][0] = true;
        for (int first = songs + 1; first >= 1; --first) {
            if (first <= songs) {
                const int length = lengths[static_cast<std::size_t>(first - 1)];
                for (int count = songs; count >= 1; --count) {
                    for (int sum = Sums; sum >= length; --sum) {
                        if (made[static_cast<std::size_t>(count) - 1]
                                [static_cast<std::size_t>(sum - length)]) {
                            made[static_cast<std::size_t>(count)][static_cast<std::size_t>(sum)] =
                                true;
                        }
                    }
                }
            }
            bool rowKept = true;  // kept only where every smaller count is kept too
            for (int count = 0; count <= songs; ++count) {
                const int limit = largestSum[static_cast<std::size_t>(count)];
                rowKept = rowKept && limit >= 0;
                for (int sum = 0; sum <= Sums; ++sum) {
                    const bool kept =
                        rowKept && sum <= limit &&
                        made[static_cast<std::size_t>(count)][static_cast<std::size_t>(sum)];
                    ASSERT_EQ(sums.reaches(first, count, sum, sum), kept)
                        << "round " << round << ", first " << first << ", count " << count
                        << ", sum " << sum;
                }
                // A range answers as its sums do.
                const int low = between(0, 400);
                const int high = low + between(0, 300);
                bool any = false;
                for (int sum = low; sum <= high; ++sum) {
                    any = any || sums.reaches(first, count, sum, sum);
                }
                ASSERT_EQ(sums.reaches(first, count, low, high), any);
            }
        }
    }
}

}  // namespace
}  // namespace plan
