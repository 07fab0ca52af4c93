#pragma once
// The main window larger than it was drawn: the song list and the plan grid take the
// room, and each of their lines shows the song's titles after its own text
// (" · Título — Intérprete"). At the size it was drawn nothing changes: the lines are
// painted by the views' own delegates, and what the handlers read and write of them is
// their text, which stays as it is.

#include <QObject>
#include <array>
#include <functional>

class QAbstractItemDelegate;
class QListWidget;

namespace windows {

class PlanGrid;

class TitleRoom : public QObject {
    Q_OBJECT
  public:
    // listTitles: the titles of the song on a line of the list (from 0); gridTitles: of
    // the song in a cell of the grid (its row and column, as the grid counts them).
    // Either empty where the line or cell shows no song with titles. Goes before the views:
    // it gives them back their own delegates.
    TitleRoom(QListWidget& list, PlanGrid& grid, std::function<QString(int line)> listTitles,
              std::function<QString(int row, int col)> gridTitles);
    ~TitleRoom() override;

    // Whether the lines show titles: the window is wider than it was drawn.
    void setTitled(bool titled);
    bool titled() const { return titled_; }

    // What a line of the list and a song cell of the grid show, for the tests and the
    // accessibility layer: the text, and with room its titles after it.
    QString listLine(int line) const;
    QString gridLine(int row, int col) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void widenColumns();
    int wideColumnWidth() const;

    QListWidget& list_;
    PlanGrid& grid_;
    std::function<QString(int)> listTitles_;
    std::function<QString(int, int)> gridTitles_;
    QAbstractItemDelegate* listDelegate_;
    QAbstractItemDelegate* gridDelegate_;
    bool titled_ = false;
    // The side columns' widths as the plan presentation set them, given back at the
    // drawn size.
    std::array<int, 2> drawnWidths_{};
};

}  // namespace windows
