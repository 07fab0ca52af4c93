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
