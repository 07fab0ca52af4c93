#pragma once
// The outside world as the handlers see it: message boxes, file choosers, the time of
// day and yielding to pending events. Real implementations live in windows/, doubles in tests/.

#include <QString>
#include <QStringList>

namespace forms {

// Message box styles, by their codes.
enum class Style {
    Question = 32,     // question-mark icon with OK
    Exclamation = 48,  // exclamation icon with OK
    Information = 64,  // information icon with OK
    YesNo = 68,        // information icon with Yes and No
    // Exclamation icon with OK and a second button that gives up what waits for the box
    // ("Detener la grabación"); that button answers Cancel.
    OkStop = 49,
    // Exclamation icon with "Medir ahora" (answers Yes), "Grabar sin igualar" (No) and
    // "Cancelar" (Cancel): songs to be matched that are not measured yet, at Play.
    MeasureOrRecord = 51,
};

// The button pressed, by its code.
enum class Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Key codes as the key handlers receive them. Letters and digits are their upper-case
// character codes, so the set is open and these are plain numbers.
namespace key {
inline constexpr int Backspace = 8;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
}  // namespace key

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Shows a modal message box and returns the button pressed.
    virtual Answer show(const QString& text, Style style, const QString& title) = 0;
};

// File choosers. Each returns the path chosen, empty when the user cancels.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;
    virtual QString openFile(const QString& title, const QString& folder,
                             const QString& filter) = 0;
    // suggested: the folder and name offered first.
    virtual QString saveFile(const QString& title, const QString& suggested,
                             const QString& filter) = 0;
};

// A chooser of several files and folders at once (the discs to add: folders, cue sheets,
// playlists, sound files). Returns the paths chosen, none when the user cancels.
class PlaceChooser {
  public:
    virtual ~PlaceChooser() = default;
    virtual QStringList choosePlaces(const QString& title, const QString& filter) = 0;
};

// A choice of one among a few lines, such as the last lists of several windows. Returns
// the index of the line chosen, -1 when the user cancels.
class Chooser {
  public:
    virtual ~Chooser() = default;
    virtual int choose(const QString& title, const QString& text, const QStringList& lines) = 0;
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
