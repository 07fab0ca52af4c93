#pragma once
// The outside world as the handlers see it: message boxes, the time of day and
// yielding to pending events. Real implementations live in windows/, doubles in tests/.

#include <QString>

namespace forms {

// Message box styles: 32 question-mark icon with OK, 48 exclamation icon with OK,
// 64 information icon with OK, 68 information icon with Yes and No.
namespace style {
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;
inline constexpr int YesNo = 68;
}  // namespace style

// Button codes returned by MessageBoxes::show.
namespace answer {
inline constexpr int Ok = 1;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
}  // namespace answer

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Shows a modal message box and returns the button pressed.
    virtual int show(const QString& text, int style, const QString& title) = 0;
};

class TimeOfDay {
  public:
    virtual ~TimeOfDay() = default;
    // Seconds since midnight, with fraction.
    virtual double now() const = 0;
};

class Yielder {
  public:
    virtual ~Yielder() = default;
    // Lets pending events run (clicks, repaints, window state changes).
    virtual void yield() = 0;
};

}  // namespace forms
