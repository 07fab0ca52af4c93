#include "windows/title_room.h"

#include <QEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "windows/plan_grid.h"

namespace windows {

namespace {

const QString TitlesLead = QStringLiteral(" \u00B7 ");

// Paints with the view's own delegate at the drawn size; larger, the line's text and
// then its titles.
class TitledDelegate : public QStyledItemDelegate {
  public:
    TitledDelegate(QAbstractItemDelegate& own, const bool& titled, QObject* parent)
        : QStyledItemDelegate(parent), own_(own), titled_(titled) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!titled_) {
            own_.paint(painter, option, index);
            return;
        }
        paintTitled(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return titled_ ? titledSize(option, index) : own_.sizeHint(option, index);
    }
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return own_.helpEvent(event, view, option, index);
    }

  protected:
    virtual void paintTitled(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
        QStyledItemDelegate::paint(painter, option, index);
    }
    virtual QSize titledSize(const QStyleOptionViewItem& option, const QModelIndex& index) const {
        return QStyledItemDelegate::sizeHint(option, index);
    }

  private:
    QAbstractItemDelegate& own_;
    const bool& titled_;
};

// A line of the song list: its text, then the titles, as one line of the list.
class ListLineDelegate : public TitledDelegate {
  public:
    ListLineDelegate(QAbstractItemDelegate& own, const TitleRoom& room, const bool& titled,
                     QObject* parent)
        : TitledDelegate(own, titled, parent), room_(room) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = room_.listLine(index.row());
    }

  private:
    const TitleRoom& room_;
};

// A cell of the plan grid, wide now: its words on one line, then the titles, cut with an
// ellipsis where the cell ends.
class GridCellDelegate : public TitledDelegate {
  public:
    GridCellDelegate(QAbstractItemDelegate& own, const TitleRoom& room, const bool& titled,
                     QObject* parent)
        : TitledDelegate(own, titled, parent), room_(room) {}

  protected:
    void paintTitled(QPainter* painter, const QStyleOptionViewItem& option,
                     const QModelIndex& index) const override {
        const QString line = room_.gridLine(index.row() + 1, index.column() + 1);
        painter->save();
        painter->fillRect(option.rect, option.palette.base());
        if (!line.isEmpty()) {
            constexpr int Margin = 4;
            const QRect room = option.rect.adjusted(Margin, 1, -Margin, -1);
            painter->setPen(option.palette.color(QPalette::Text));
            painter->setFont(option.font);
            painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(line, Qt::ElideRight, room.width()));
        }
        painter->restore();
    }

  private:
    const TitleRoom& room_;
};

}  // namespace

TitleRoom::TitleRoom(QListWidget& list, PlanGrid& grid, std::function<QString(int line)> listTitles,
                     std::function<QString(int row, int col)> gridTitles)
    : list_(list),
      grid_(grid),
      listTitles_(std::move(listTitles)),
      gridTitles_(std::move(gridTitles)),
      listDelegate_(list.itemDelegate()),
      gridDelegate_(grid.itemDelegate()) {
    list.setItemDelegate(new ListLineDelegate(*listDelegate_, *this, titled_, this));
    grid.setItemDelegate(new GridCellDelegate(*gridDelegate_, *this, titled_, this));
    for (int col = 0; col < static_cast<int>(drawnWidths_.size()); ++col)
        drawnWidths_[static_cast<std::size_t>(col)] = grid.horizontalHeader()->defaultSectionSize();
    // The plan presentation sets the side columns' widths at every plan: kept for the drawn
    // size, and widened again while the window is larger.
    connect(grid.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int /*old*/, int size) {
                if (logical < 0 || logical >= static_cast<int>(drawnWidths_.size())) return;
                if (titled_ && size == wideColumnWidth()) return;
                drawnWidths_[static_cast<std::size_t>(logical)] = size;
                if (titled_) grid_.horizontalHeader()->resizeSection(logical, wideColumnWidth());
            });
    grid.viewport()->installEventFilter(this);
}

TitleRoom::~TitleRoom() {
    list_.setItemDelegate(listDelegate_);
    grid_.setItemDelegate(gridDelegate_);
}

void TitleRoom::setTitled(bool titled) {
    if (titled == titled_) {
        if (titled_) widenColumns();
        return;
    }
    titled_ = titled;
    if (titled_) {
        widenColumns();
    } else {
        const bool blocked = grid_.horizontalHeader()->blockSignals(true);
        for (int col = 0; col < std::min(grid_.columnCount(), 2); ++col)
            grid_.horizontalHeader()->resizeSection(col,
                                                    drawnWidths_[static_cast<std::size_t>(col)]);
        grid_.horizontalHeader()->blockSignals(blocked);
    }
    // The lines' heights and widths change with their texts.
    list_.doItemsLayout();
    list_.viewport()->update();
    grid_.viewport()->update();
}

QString TitleRoom::listLine(int line) const {
    const QListWidgetItem* item = list_.item(line);
    if (item == nullptr) return {};
    const QString text = item->text();
    const QString titles = titled_ && listTitles_ ? listTitles_(line) : QString();
    return titles.isEmpty() ? text : text + TitlesLead + titles;
}

QString TitleRoom::gridLine(int row, int col) const {
    const QTableWidgetItem* item = grid_.item(row - 1, col - 1);
    QString text = item ? item->data(Qt::DisplayRole).toString() : QString();
    if (!titled_) return text;
    const QString words = text.simplified();
    const QString titles = !words.isEmpty() && gridTitles_ ? gridTitles_(row, col) : QString();
    return titles.isEmpty() ? words : words + TitlesLead + titles;
}

bool TitleRoom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_.viewport() && event->type() == QEvent::Resize && titled_) widenColumns();
    return QObject::eventFilter(watched, event);
}

// The two sides share the grid's width.
int TitleRoom::wideColumnWidth() const {
    return std::max(drawnWidths_[0], grid_.viewport()->width() / 2);
}

void TitleRoom::widenColumns() {
    const int width = wideColumnWidth();
    for (int col = 0; col < std::min(grid_.columnCount(), 2); ++col) {
        if (grid_.horizontalHeader()->sectionSize(col) != width)
            grid_.horizontalHeader()->resizeSection(col, width);
    }
}

}  // namespace windows
