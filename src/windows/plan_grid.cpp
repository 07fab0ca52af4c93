#include "windows/plan_grid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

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
