#pragma once
// Message boxes for tests: every box shown is recorded; the answers come from a script
// (Yes, No or OK), and a box can run an action while it is "open", as a user would
// change a disc while a prompt waits.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include "base/seams.h"

namespace doubles {

struct ShownBox {
    QString text;
    forms::Style style = forms::Style::Information;
    QString title;

    friend bool operator==(const ShownBox&, const ShownBox&) = default;
};
void PrintTo(const ShownBox& box, std::ostream* os);

class ScriptedMessageBoxes : public forms::MessageBoxes {
  public:
    forms::Answer show(const QString& text, forms::Style style, const QString& title) override;

    // Answers for the next boxes, in order; when none is left, a box answers OK (No for
    // a Yes/No box, Cancel for a box with a stop button).
    void answer(forms::Answer button) { answers_.push_back(button); }
    // Runs once at the next box (or every box when repeat is true) before it answers.
    void whileOpen(std::function<void(const ShownBox&)> action) {
        actions_.push_back(std::move(action));
    }
    void everyBox(std::function<void(const ShownBox&)> action) { every_ = std::move(action); }

    std::vector<ShownBox> shown;
    QStringList texts() const;

  private:
    std::deque<forms::Answer> answers_;
    std::deque<std::function<void(const ShownBox&)>> actions_;
    std::function<void(const ShownBox&)> every_;
};

}  // namespace doubles
