#pragma once
// The sound output chosen in the "Unidad de CD" window, kept for the next run. A choice
// that cannot be saved still holds for this run; the user is told so once, in a box and
// on standard error, not at every later choice.

#include <QString>
#include <functional>

#include "backends/sound_output.h"
#include "base/seams.h"

namespace app {

class OutputMemory {
  public:
    // say: where the line for standard error goes.
    OutputMemory(QString path, forms::MessageBoxes& boxes,
                 std::function<void(const QString& line)> say);
    void remember(const cdaudio::RememberedOutput& output);

  private:
    QString path_;
    forms::MessageBoxes& boxes_;
    std::function<void(const QString&)> say_;
    bool told_ = false;
};

}  // namespace app
