#pragma once
// Qt's file chooser for files and folders together: Qt's own chooser (the desktop's
// would not take a folder beside files), where "Abrir" takes every file and folder
// selected instead of going into a folder; a double click still goes in.

#include <QPointer>
#include <QWidget>

#include "base/seams.h"

namespace windows {

class QtPlaceChooser : public forms::PlaceChooser {
  public:
    explicit QtPlaceChooser(QWidget* owner) : owner_(owner) {}
    QStringList choosePlaces(const QString& title, const QString& filter) override;

  private:
    QPointer<QWidget> owner_;
};

}  // namespace windows
