#pragma once
// The plan grid over a QTableWidget. Row 0 and column 0 of the grid are the table's
// headers, so they stay in place while the cells scroll; cell 0, 0 is the corner, where
// a picture sits over the header corner.

#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "base/controls.h"
#include "windows/picture_box.h"

namespace windows {

class PlanGrid : public QTableWidget, public forms::Grid {
    Q_OBJECT
  public:
    explicit PlanGrid(QWidget* parent = nullptr);

    bool visible() const override { return !isHidden(); }
    void setVisible(bool on) override { QTableWidget::setVisible(on); }
    int rows() const override { return rows_; }
    void setRows(int rows) override;
    int cols() const override { return cols_; }
    void setCols(int cols) override;
    void setRow(int row) override { row_ = row; }
    void setCol(int col) override { col_ = col; }
    void setText(const QString& text) override;
    void setPictureFrom(const forms::PictureBox& source) override;
    void setTip(const QString& text) override;
    void setColWidth(int col, int twips) override;
    void setRowHeight(int row, int twips) override;

    // What a cell shows, for tests and the accessibility layer. The tip is the one set
    // through setTip, followed by the addition's lines for that cell.
    QString cellText(int row, int col) const;
    QString cellTip(int row, int col) const;
    // Lines that another room adds to a cell's tip, worked out when the tip shows (the
    // songs' measured levels); empty for none.
    void setTipAddition(std::function<QString(int row, int col)> addition) {
        tipAddition_ = std::move(addition);
    }
    QString cornerPicture() const { return corner_.pictureName(); }

    // Songs may be dragged to another row of their own column while this answers true
    // (a running order by hand, and an idle window); songDragged reports each drop.
    void setSongDrag(std::function<bool()> allowed) { dragAllowed_ = std::move(allowed); }
    // The row a drag now points at in its column, or -1 while none runs.
    int dropRow() const { return dragging_ ? dropRow_ : -1; }

  signals:
    // A song cell dropped onto another row of the same column, in the grid's numbering
    // (row 0 and column 0 are the fixed ones).
    void songDragged(int col, int fromRow, int toRow);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QTableWidgetItem& itemAt(int row, int col);
    const QTableWidgetItem* findItem(int row, int col) const;
    void placeCorner();
    // The last row of a column that holds a song.
    int lastSongRow(int col) const;
    // The row of the column under a point of the viewport, kept within the column's songs.
    int songRowAt(int col, int y) const;
    void scrollWhileDragging();
    void endDrag();

    PictureWidget corner_;
    std::function<bool()> dragAllowed_;
    QTimer* dragScroll_ = nullptr;
    bool dragging_ = false;
    int dragCol_ = -1;
    int dragRow_ = -1;
    int dropRow_ = -1;
    QPoint pressAt_;
    QPoint pointerAt_;
    std::function<QString(int row, int col)> tipAddition_;
    int rows_ = 2;
    int cols_ = 2;
    int row_ = 0;
    int col_ = 0;
};

}  // namespace windows
