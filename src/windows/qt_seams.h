#pragma once
// The real message boxes, time of day and yielding.

#include <QPointer>
#include <QWidget>

#include "base/seams.h"

namespace windows {

// Message boxes modal to one window only, so that other windows of the program (the
// drive window) stay usable while a box waits for an answer.
class QtMessageBoxes : public forms::MessageBoxes {
  public:
    void setOwner(QWidget* owner) { owner_ = owner; }
    forms::Answer show(const QString& text, forms::Style style, const QString& title) override;

  private:
    QPointer<QWidget> owner_;
};

// The desktop's file choosers, over one window.
// Where Qt's file choosers start: a path they are given as it is; a bare file name (or
// nothing) in the folder last chosen in this run, at first the user's documents folder,
// never the working folder the program happened to start in.
QString dialogStartPath(const QString& suggested);
// Remembers the folder of a chosen file for the next chooser.
void rememberDialogPath(const QString& chosen);
// Qt's own texts (the file, print and message dialogs) in Spanish, as every text of the
// program: in the user's Spanish where that is the locale, else in Spain's. Dates and
// numbers in the dialogs follow. Call once, after the application exists.
void installSpanishQt();

class QtFileDialogs : public forms::FileDialogs {
  public:
    explicit QtFileDialogs(QWidget* owner) : owner_(owner) {}
    QString openFile(const QString& title, const QString& folder, const QString& filter) override;
    QString saveFile(const QString& title, const QString& suggested,
                     const QString& filter) override;

  private:
    QPointer<QWidget> owner_;
};

class SystemTimeOfDay : public forms::TimeOfDay {
  public:
    double now() const override;
};

class EventYielder : public forms::Yielder {
  public:
    void yield() override;
};

}  // namespace windows
