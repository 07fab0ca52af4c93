#pragma once
// Branches of the search already gone through without an acceptance. Where the bounds
// are not exact (a silence that is no small fraction), many branches can start from the
// same songs placed in different ways; a branch depends only on where it starts, on the
// length and the number of the songs placed, and on the best so far, which only
// improves, so a branch gone through once will accept nothing on a second visit.

#include <cstdint>
#include <vector>

namespace plan {

class DeadBranches {
  public:
    DeadBranches();

    bool contains(int first, int placedSeconds, int placedSongs) const;
    // The table grows up to a fixed size and then stops remembering; the search stays
    // right, only slower.
    void insert(int first, int placedSeconds, int placedSongs);

  private:
    static std::uint64_t key(int first, int placedSeconds, int placedSongs);
    std::size_t slot(std::uint64_t key) const;
    void store(std::uint64_t key);
    void grow();

    std::vector<std::uint64_t> slots_;
    std::size_t used_ = 0;
};

}  // namespace plan
