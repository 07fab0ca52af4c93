#pragma once
// A table of fixed capacity indexed from 1, as the program's tables are. Every access
// is checked: an index outside 1..Capacity is a programming fault and stops the program
// with a message instead of touching memory that is not the table's.

#include <array>
#include <cstdio>
#include <cstdlib>

namespace forms {

[[noreturn]] inline void tableIndexFault(long index, long capacity) {
    std::fprintf(stderr, "grabeta: table index %ld outside 1..%ld\n", index, capacity);
    std::abort();
}

template <typename T, int Size>
class FixedTable {
  public:
    static constexpr int Capacity = Size;

    T& operator()(int index) {
        check(index);
        return items_[static_cast<std::size_t>(index - 1)];
    }
    const T& operator()(int index) const {
        check(index);
        return items_[static_cast<std::size_t>(index - 1)];
    }
    void fill(const T& value) { items_.fill(value); }

  private:
    static void check(int index) {
        if (index < 1 || index > Capacity) tableIndexFault(index, Capacity);
    }
    std::array<T, Capacity> items_{};
};

}  // namespace forms
