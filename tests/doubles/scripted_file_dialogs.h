#pragma once
// File choosers for tests: each call is recorded and answered with the next path given
// (empty, as a cancel, when none is left).

#include <QString>
#include <deque>
#include <vector>

#include "base/seams.h"

namespace doubles {

class ScriptedFileDialogs : public forms::FileDialogs {
  public:
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggested,
                     const QString& filter) override;

    void answer(const QString& path) { answers_.push_back(path); }
    std::vector<QString> titles;

  private:
    QString next(const QString& title);
    std::deque<QString> answers_;
};

}  // namespace doubles
