#pragma once
// The time of day and the yield, as tests drive them.

#include <functional>

#include "base/seams.h"

namespace doubles {

class VirtualTimeOfDay : public forms::TimeOfDay {
  public:
    double now() const override { return seconds; }
    void advance(double by) { seconds += by; }
    double seconds = 36000.0;  // ten in the morning
};

class CountingYielder : public forms::Yielder {
  public:
    void yield() override {
        ++count;
        if (action) action(count);
    }
    int count = 0;
    // Runs at every yield with its number, as events that arrive while the program yields.
    std::function<void(int)> action;
};

}  // namespace doubles
