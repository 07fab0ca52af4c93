#include "windows/plan_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

#include "windows/twips.h"

namespace windows {

namespace {

// Cells are narrow: a song text is shown one word to a line, broken at its blanks, and
// centred, so "    Cd 1º            05" reads as Cd, 1º and 05 under each other.
class WordPerLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        if (!text.trimmed().isEmpty()) {
            painter->setPen(option.palette.color(QPalette::Text));
            painter->setFont(option.font);
            const QString lines = text.simplified().replace(QLatin1Char(' '), QLatin1Char('\n'));
            painter->drawText(option.rect.adjusted(1, 1, -1, -1), Qt::AlignCenter, lines);
        }
        painter->restore();
    }
};

}  // namespace

PlanGrid::PlanGrid(QWidget* parent) : QTableWidget(parent), corner_(this) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Header captions wrap at their blanks too ("Cara" over "A"); the row numbers keep
    // their leading blanks in the text but are shown centred.
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setFixedHeight(30);
    verticalHeader()->setFixedWidth(twipsToPixels(495));
    setItemDelegate(new WordPerLineDelegate(this));
    setShowGrid(true);
    // Beyond the last column the grid shows the window's ground, not an empty table.
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Window);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setRowCount(rows_ - 1);
    setColumnCount(cols_ - 1);
    corner_.setAttribute(Qt::WA_TransparentForMouseEvents);
    placeCorner();
    // A drag held at the top or bottom edge scrolls the rows under it, since the grid
    // shows little more than one row at a time.
    dragScroll_ = new QTimer(this);
    connect(dragScroll_, &QTimer::timeout, this, [this] { scrollWhileDragging(); });
}

void PlanGrid::setRows(int rows) {
    rows_ = std::max(1, rows);
    setRowCount(rows_ - 1);
}

void PlanGrid::setCols(int cols) {
    cols_ = std::max(1, cols);
    setColumnCount(cols_ - 1);
}

QTableWidgetItem& PlanGrid::itemAt(int row, int col) {
    QTableWidgetItem* item = nullptr;
    if (row == 0) {
        item = horizontalHeaderItem(col - 1);
        if (!item) {
            item = new QTableWidgetItem;
            setHorizontalHeaderItem(col - 1, item);
        }
    } else if (col == 0) {
        item = verticalHeaderItem(row - 1);
        if (!item) {
            item = new QTableWidgetItem;
            setVerticalHeaderItem(row - 1, item);
        }
    } else {
        item = this->item(row - 1, col - 1);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            setItem(row - 1, col - 1, item);
        }
    }
    return *item;
}

void PlanGrid::setText(const QString& text) {
    if (row_ < 0 || col_ < 0 || row_ >= rows_ || col_ >= cols_) return;
    if (row_ == 0 && col_ == 0) return;  // the corner holds the picture only
    QTableWidgetItem& item = itemAt(row_, col_);
    item.setText(text);
    // Headers show their text without the leading blanks that place it in a wide cell.
    if (row_ == 0 || col_ == 0) item.setData(Qt::DisplayRole, text.trimmed());
    item.setData(Qt::UserRole, text);
}

void PlanGrid::setPictureFrom(const forms::PictureBox& source) {
    if (row_ == 0 && col_ == 0) corner_.showPicture(source.pictureName());
}

void PlanGrid::setColWidth(int col, int twips) {
    const int pixels = twipsToPixels(twips);
    if (col == 0)
        verticalHeader()->setFixedWidth(pixels);
    else if (col < cols_)
        setColumnWidth(col - 1, pixels);
    placeCorner();
}

void PlanGrid::setRowHeight(int row, int twips) {
    const int pixels = twipsToPixels(twips);
    if (row == 0)
        horizontalHeader()->setFixedHeight(pixels);
    else if (row < rows_)
        QTableWidget::setRowHeight(row - 1, pixels);
    placeCorner();
}

void PlanGrid::setTip(const QString& text) {
    if (row_ < 1 || col_ < 1 || row_ >= rows_ || col_ >= cols_) return;
    itemAt(row_, col_).setToolTip(text);
}

const QTableWidgetItem* PlanGrid::findItem(int row, int col) const {
    if (row == 0 && col == 0) return nullptr;
    if (row == 0) return horizontalHeaderItem(col - 1);
    if (col == 0) return verticalHeaderItem(row - 1);
    return item(row - 1, col - 1);
}

QString PlanGrid::cellText(int row, int col) const {
    const QTableWidgetItem* item = findItem(row, col);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

QString PlanGrid::cellTip(int row, int col) const {
    const QTableWidgetItem* item = findItem(row, col);
    QString tip = item ? item->toolTip() : QString();
    if (row >= 1 && col >= 1 && tipAddition_) {
        const QString added = tipAddition_(row, col);
        if (!added.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + added;
    }
    return tip;
}

bool PlanGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTableWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QString tip = index.isValid() ? cellTip(index.row() + 1, index.column() + 1) : QString();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
    return true;
}

int PlanGrid::lastSongRow(int col) const {
    for (int row = rows_ - 1; row >= 1; --row) {
        if (!cellText(row, col).trimmed().isEmpty()) return row;
    }
    return 0;
}

int PlanGrid::songRowAt(int col, int y) const {
    const int last = lastSongRow(col);
    if (last < 1) return -1;
    const int under = rowAt(y);
    if (under < 0) return y < 0 || (rowCount() > 0 && y < rowViewportPosition(0)) ? 1 : last;
    return std::clamp(under + 1, 1, last);
}

void PlanGrid::mousePressEvent(QMouseEvent* event) {
    QTableWidget::mousePressEvent(event);
    endDrag();
    if (event->button() != Qt::LeftButton || !dragAllowed_ || !dragAllowed_()) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    const int row = index.row() + 1;
    const int col = index.column() + 1;
    if (cellText(row, col).trimmed().isEmpty()) return;
    dragCol_ = col;
    dragRow_ = row;
    pressAt_ = event->position().toPoint();
}

void PlanGrid::mouseMoveEvent(QMouseEvent* event) {
    QTableWidget::mouseMoveEvent(event);
    if (dragRow_ < 1 || !(event->buttons() & Qt::LeftButton)) return;
    pointerAt_ = event->position().toPoint();
    if (!dragging_) {
        if ((pointerAt_ - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
        dragging_ = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
        // A row at a time when the grid scrolls by rows, a few pixels otherwise.
        dragScroll_->start(verticalScrollMode() == ScrollPerItem ? 300 : 40);
    }
    dropRow_ = songRowAt(dragCol_, pointerAt_.y());
    viewport()->update();
}

void PlanGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const bool drop = dragging_ && dropRow_ >= 1 && dropRow_ != dragRow_;
    const int col = dragCol_;
    const int from = dragRow_;
    const int to = dropRow_;
    endDrag();
    if (drop && dragAllowed_ && dragAllowed_()) emit songDragged(col, from, to);
}

void PlanGrid::endDrag() {
    if (dragging_) viewport()->unsetCursor();
    dragging_ = false;
    dragCol_ = dragRow_ = dropRow_ = -1;
    dragScroll_->stop();
    viewport()->update();
}

void PlanGrid::scrollWhileDragging() {
    if (!dragging_) return;
    constexpr int Edge = 12;
    const int step = verticalScrollMode() == ScrollPerItem ? 1 : 8;
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    if (pointerAt_.y() < Edge)
        bar->setValue(before - step);
    else if (pointerAt_.y() > viewport()->height() - Edge)
        bar->setValue(before + step);
    if (bar->value() == before) return;
    dropRow_ = songRowAt(dragCol_, pointerAt_.y());
    viewport()->update();
}

// While a song is dragged: its cell framed, and a bar where it would land, above the row
// it points at when it goes up, below it when it goes down.
void PlanGrid::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    if (!dragging_ || dropRow_ < 1) return;
    QPainter painter(viewport());
    const QColor mark = palette().color(QPalette::Highlight);
    const QRect from = visualRect(model()->index(dragRow_ - 1, dragCol_ - 1));
    painter.setPen(QPen(mark, 1, Qt::DashLine));
    painter.drawRect(from.adjusted(1, 1, -2, -2));
    if (dropRow_ == dragRow_) return;
    const QRect to = visualRect(model()->index(dropRow_ - 1, dragCol_ - 1));
    const int y = dropRow_ < dragRow_ ? to.top() : to.bottom() - 2;
    painter.fillRect(QRect(to.left(), y, to.width(), 3), mark);
}

void PlanGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    placeCorner();
}

// The corner lies where the two headers meet, inside the frame.
void PlanGrid::placeCorner() {
    const int left = frameWidth();
    corner_.setGeometry(left, left, verticalHeader()->width(), horizontalHeader()->height());
    corner_.raise();
}

}  // namespace windows
