#include "cdaudio/demo_discs.h"

namespace cdaudio {

namespace {

struct Length {
    int minutes;
    int seconds;
    int frames;
};

std::vector<std::int32_t> sectors(std::initializer_list<Length> lengths) {
    std::vector<std::int32_t> counts;
    for (const Length& l : lengths) {
        counts.push_back((l.minutes * 60 + l.seconds) * SectorsPerSecond + l.frames);
    }
    return counts;
}

std::unique_ptr<SyntheticDisc> disc(const char* album, int number,
                                    std::initializer_list<Length> lengths) {
    return std::make_unique<SyntheticDisc>(QString::fromUtf8(album), number,
                                           SyntheticDisc::audioTracks(sectors(lengths)));
}

}  // namespace

std::vector<std::unique_ptr<SyntheticDisc>> demoDiscs() {
    std::vector<std::unique_ptr<SyntheticDisc>> discs;
    discs.push_back(disc("Canciones del Puerto", 1,
                         {{3, 25, 74},
                          {4, 2, 13},
                          {2, 48, 51},
                          {5, 11, 6},
                          {3, 37, 40},
                          {4, 19, 2},
                          {2, 5, 33},
                          {6, 42, 70},
                          {3, 3, 17},
                          {4, 56, 45},
                          {3, 14, 9},
                          {5, 31, 61}}));
    discs.push_back(disc("Noches de Verbena", 2,
                         {{3, 0, 0},
                          {4, 44, 28},
                          {2, 31, 67},
                          {3, 58, 12},
                          {6, 7, 49},
                          {2, 22, 5},
                          {4, 10, 36},
                          {3, 46, 58},
                          {5, 3, 21}}));
    discs.push_back(disc("Caminos de Tierra Roja", 3,
                         {{4, 12, 44},
                          {2, 57, 8},
                          {3, 33, 71},
                          {5, 49, 30},
                          {2, 14, 52},
                          {3, 8, 19},
                          {4, 27, 3},
                          {6, 58, 64},
                          {3, 51, 27},
                          {2, 39, 40},
                          {4, 5, 11},
                          {3, 20, 73},
                          {5, 16, 56},
                          {3, 44, 2}}));
    return discs;
}

}  // namespace cdaudio
