#pragma once
// The real chooser: a dialog with a line of explanation, the lines to choose among (the
// first one chosen to start with) and two buttons; a double click chooses too.

#include <QDialog>
#include <QPointer>

#include "base/seams.h"

class QListWidget;

namespace windows {

class ChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    ChoiceDialog(const QString& title, const QString& text, const QStringList& lines,
                 const QString& chooseCaption, QWidget* parent = nullptr);
    // The line chosen, -1 when none is.
    int chosen() const;

  private:
    QListWidget* lines_;
};

// Over one window, modal to it.
class QtChooser : public forms::Chooser {
  public:
    explicit QtChooser(QWidget* owner) : owner_(owner) {}
    int choose(const QString& title, const QString& text, const QStringList& lines) override;

  private:
    QPointer<QWidget> owner_;
};

}  // namespace windows
