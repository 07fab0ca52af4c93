#pragma once
// A chooser for tests: every choice offered is recorded and answered with the next index
// given (-1, as a cancel, when none is left).

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "base/seams.h"

namespace doubles {

struct OfferedChoice {
    QString title;
    QString text;
    QStringList lines;
};

class ScriptedChooser : public forms::Chooser {
  public:
    int choose(const QString& title, const QString& text, const QStringList& lines) override {
        offered.push_back({title, text, lines});
        if (answers_.empty()) return -1;
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void answer(int index) { answers_.push_back(index); }

    std::vector<OfferedChoice> offered;

  private:
    std::deque<int> answers_;
};

}  // namespace doubles
