#pragma once
// A chooser of files and folders for tests: every offer is recorded (its title and
// filter) and answered with the next paths given (none, as a cancel, when none are left).

#include <QString>
#include <QStringList>
#include <deque>

#include "base/seams.h"

namespace doubles {

class ScriptedPlaceChooser : public forms::PlaceChooser {
  public:
    QStringList choosePlaces(const QString& title, const QString& filter) override {
        titles << title;
        filters << filter;
        if (answers_.empty()) return {};
        QStringList answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    void answer(const QStringList& places) { answers_.push_back(places); }

    QStringList titles;
    QStringList filters;

  private:
    std::deque<QStringList> answers_;
};

}  // namespace doubles
