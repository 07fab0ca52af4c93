#pragma once
// The window's side of looking titles up: the look-up under a progress dialog with
// "Cancelar", the choice among several matches, and the box that tells why there are no
// titles. Only a user's request calls it.

#include <QWidget>
#include <optional>

#include "base/seams.h"
#include "catalogue/disc_titles.h"
#include "lookup/title_lookup.h"
#include "titles/disc_id.h"

namespace windows {

// The chooser of the matches, over one window: "&Elegir" and "Cancelar".
class TitleChooser : public forms::Chooser {
  public:
    explicit TitleChooser(QWidget* owner) : owner_(owner) {}
    int choose(const QString& title, const QString& text, const QStringList& lines) override;

  private:
    QPointer<QWidget> owner_;
};

// Looks the disc up and returns the titles chosen; nothing when there are none, the
// user cancelled, or the look-up failed (each told in one box, a cancel in none). The
// progress dialog shows only while the answer is awaited (not for one from the cache).
std::optional<catalogue::DiscTitles> lookUpTitles(QWidget* owner, lookup::TitleLookup& lookup,
                                                  const titles::DiscIdentity& disc,
                                                  forms::Chooser& chooser,
                                                  forms::MessageBoxes& boxes);

}  // namespace windows
