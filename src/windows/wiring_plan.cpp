// Makes the plan handlers and connects the controls' events to them; and the running
// order: "Orden:" on the plan grid's context menu (and, in a window larger than drawn,
// beside the grid), the songs dragged within their side when it is "A mano".
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "catalogue/plan_inputs.h"
#include "plan/calculation_run.h"
#include "plan/plan_presentation.h"
#include "windows/main_controls.h"
#include "windows/main_window.h"
#include "windows/media_control.h"
#include "windows/picture_box.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

// No calculation, recording (paused or not) or trim holds the window: they all disable
// the import.
bool orderFree(MainWindow& window) {
    return window.state().NumCanciones > 0 && window.form().Añadir->enabled();
}

// A disc of the list that only a real drive can give: its changes are made by hand.
bool changedByHand(MainWindow& window) {
    const catalogue::ProgramState& s = window.state();
    for (int d = 1; d <= s.NumCds; ++d) {
        if (window.context().cd.canInsert(s.DuracionCd(d)) == cdaudio::Insertable::Unknown)
            return true;
    }
    return false;
}

QString changesText(int changes) {
    return changes == 1 ? QStringLiteral("1 cambio de disco")
                        : QStringLiteral("%1 cambios de disco").arg(changes);
}

struct OrderItem {
    catalogue::RunningOrder order;
    const char* text;
    const char* name;
    const char* tip;
};

const OrderItem OrderItems[] = {
    {catalogue::RunningOrder::PorDisco, "Por disco", "OrdenPorDisco",
     "Cada cara ordenada por disco, para cambiar de disco lo menos posible"},
    {catalogue::RunningOrder::ComoEnLaLista, "Como en la lista", "OrdenComoLista",
     "Las canciones de cada cara en el orden de la lista"},
    {catalogue::RunningOrder::AMano, "A mano", "OrdenAMano",
     "Arrastra las canciones dentro de su cara en el plan"},
};

// The order's choice as a box beside the grid, for a window larger than drawn: the same
// three choices as the menu, kept in step with it, each choice made through the menu's
// own action. The popup's tips tell each order's disc changes, as the menu does.
class OrderBox : public QComboBox {
  public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// Calls back on what can change the order shown or whether it may be chosen: the grid
// shown or hidden, and the import's button enabled or not (the window idle or busy).
class OrderFollower : public QObject {
  public:
    OrderFollower(QObject* parent, std::function<void()> changed)
        : QObject(parent), changed_(std::move(changed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::EnabledChange)
            changed_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> changed_;
};

// Whether a place on the window touches a control of the form (hidden ones too: the
// trimming frame shows where the grid is).
bool touchesControl(MainWindow& window, const QRect& place) {
    const MainControls& c = window.controls();
    for (const ControlRow& row : mainControlTable()) {
        if (row.frame != nullptr) continue;
        QWidget* widget = std::visit([&c](auto member) -> QWidget* { return c.*member; }, row.slot);
        if (widget && widget->geometry().intersects(place)) return true;
    }
    for (const PictureRow& row : mainPictureTable()) {
        if (row.frame != nullptr) continue;
        QWidget* widget = c.Picture.at(static_cast<std::size_t>(row.number));
        if (widget && widget->geometry().intersects(place)) return true;
    }
    return false;
}

void wireOrderBox(MainWindow& window, Subsystems& s, QActionGroup* group) {
    plan::PlanPresentation* presentation = s.presentation.get();
    PlanGrid& grid = window.grid();
    auto* row = new QWidget(&window);
    row->setObjectName(QStringLiteral("FilaOrden"));
    auto* label = new QLabel(QStringLiteral("Orden:"), row);
    auto* box = new OrderBox(row);
    box->setObjectName(QStringLiteral("OrdenCaja"));
    box->setAccessibleName(QStringLiteral("Orden"));
    label->setBuddy(box);
    for (const OrderItem& item : OrderItems) {
        box->addItem(QString::fromUtf8(item.text), static_cast<int>(item.order));
        box->setItemData(box->count() - 1, QString::fromUtf8(item.tip), Qt::ToolTipRole);
    }
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(box);
    row->hide();

    // Once the window has unloaded its handlers and the form's adapters go; the widgets'
    // last signals and events then find nothing to do.
    auto alive = std::make_shared<bool>(true);
    QObject::connect(&window, &MainWindow::unloaded, row, [alive] { *alive = false; });
    auto refresh = [&window, presentation, box, alive] {
        if (!*alive) return;
        const int at = box->findData(static_cast<int>(window.state().runningOrder));
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(at);
        box->setEnabled(orderFree(window) && presentation->planShown());
    };
    box->beforePopup = [&window, presentation, box, refresh] {
        refresh();
        const bool counted = box->isEnabled() && changedByHand(window);
        for (int i = 0; i < box->count(); ++i) {
            const auto order = static_cast<catalogue::RunningOrder>(box->itemData(i).toInt());
            QString tip = QString::fromUtf8(OrderItems[static_cast<int>(order)].tip);
            if (counted) {
                tip +=
                    QStringLiteral(" (") +
                    changesText(plan::discChanges(window.state(), presentation->orderFor(order))) +
                    QLatin1Char(')');
            }
            box->setItemData(i, tip, Qt::ToolTipRole);
        }
    };
    QObject::connect(box, &QComboBox::activated, box, [&window, presentation, box, group, refresh] {
        const int order = box->currentData().toInt();
        if (orderFree(window) && presentation->planShown()) {
            for (QAction* action : group->actions()) {
                if (action->data().toInt() == order && !action->isChecked()) action->trigger();
            }
        }
        refresh();
    });
    // The menu's choice, a plan laid out (calculated, restored, moved by hand).
    QObject::connect(group, &QActionGroup::triggered, box, refresh);
    QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, box, refresh);
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, box, refresh);
    window.controls().Añadir->installEventFilter(new OrderFollower(box, refresh));

    // Shown only in a window larger than drawn, right of "Informacion del Cd" just above
    // the grid, where the enlargement leaves room: at the drawn size the window is as drawn.
    auto place = [&window, &grid, row, refresh, alive](QSize extra) {
        if (!*alive) return;
        const MainControls& c = window.controls();
        const QSize size = row->sizeHint();
        const QRect at(
            QPoint(c.Total->geometry().right() + 9, grid.geometry().top() - 6 - size.height()),
            size);
        const bool fits = (extra.width() > 0 || extra.height() > 0) && window.rect().contains(at) &&
                          !touchesControl(window, at);
        row->setGeometry(at);
        row->setVisible(fits && !grid.isHidden());
        refresh();
    };
    window.onLaidOut(place);
    grid.installEventFilter(new OrderFollower(row, [&window, place] {
        place((window.size() - MainWindow::drawnSize()).expandedTo(QSize(0, 0)));
    }));
}

// "Orden:" with its three choices, and moving the song under the pointer up or down a
// row, for those who do not drag.
void wireRunningOrder(MainWindow& window, Subsystems& s) {
    plan::PlanPresentation* presentation = s.presentation.get();
    PlanGrid& grid = window.grid();
    auto* menu = new QMenu(QStringLiteral("Orden:"), &grid);
    menu->setObjectName(QStringLiteral("MenuOrden"));
    menu->setToolTipsVisible(true);
    menu->menuAction()->setObjectName(QStringLiteral("Orden"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const OrderItem& item : OrderItems) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::fromLatin1(item.name));
        action->setToolTip(QString::fromUtf8(item.tip));
        action->setCheckable(true);
        action->setData(static_cast<int>(item.order));
        group->addAction(action);
    }
    menu->addSeparator();
    QAction* up = menu->addAction(QStringLiteral("Subir la canción"));
    up->setObjectName(QStringLiteral("SubirCancion"));
    QAction* down = menu->addAction(QStringLiteral("Bajar la canción"));
    down->setObjectName(QStringLiteral("BajarCancion"));
    grid.addAction(menu->menuAction());
    s.orderMenu = menu;

    // The cell the menu was opened on, for the two moves.
    auto cell = std::make_shared<QPoint>(-1, -1);
    QObject::connect(
        &grid, &QWidget::customContextMenuRequested, menu,
        [&window, &grid, presentation, menu, group, up, down, cell](const QPoint& at) {
            const catalogue::ProgramState& st = window.state();
            const bool free = orderFree(window) && presentation->planShown();
            const bool counted = free && changedByHand(window);
            menu->setEnabled(free);
            for (QAction* action : group->actions()) {
                const auto order = static_cast<catalogue::RunningOrder>(action->data().toInt());
                action->setChecked(order == st.runningOrder);
                QString text = QString::fromUtf8(OrderItems[static_cast<int>(order)].text);
                if (counted) {
                    text += QStringLiteral(" (") +
                            changesText(plan::discChanges(st, presentation->orderFor(order))) +
                            QLatin1Char(')');
                }
                action->setText(text);
            }
            const QModelIndex index = grid.indexAt(at);
            *cell = index.isValid() ? QPoint(index.column() + 1, index.row() + 1) : QPoint(-1, -1);
            const bool byHand = free && st.runningOrder == catalogue::RunningOrder::AMano &&
                                index.isValid() &&
                                !grid.cellText(cell->y(), cell->x()).trimmed().isEmpty();
            const int side = cell->x();
            const int songs = side == 1 ? st.NumCaraA : st.NumCanciones - st.NumCaraA;
            up->setEnabled(byHand && cell->y() > 1);
            down->setEnabled(byHand && cell->y() < songs);
        });
    QObject::connect(
        group, &QActionGroup::triggered, menu, [&window, presentation](QAction* action) {
            if (!orderFree(window)) return;
            presentation->showOrder(static_cast<catalogue::RunningOrder>(action->data().toInt()));
        });
    auto move = [&window, presentation, cell](int by) {
        if (!orderFree(window)) return;
        presentation->moveSong(cell->x(), cell->y(), cell->y() + by);
    };
    QObject::connect(up, &QAction::triggered, menu, [move] { move(-1); });
    QObject::connect(down, &QAction::triggered, menu, [move] { move(1); });

    grid.setSongDrag([&window] {
        return orderFree(window) && window.state().runningOrder == catalogue::RunningOrder::AMano;
    });
    QObject::connect(&grid, &PlanGrid::songDragged, &window,
                     [&window, presentation](int col, int from, int to) {
                         if (orderFree(window)) presentation->moveSong(col, from, to);
                     });
    wireOrderBox(window, s, group);
}

}  // namespace

void wirePlan(MainWindow& window, Subsystems& s) {
    const catalogue::Context context = window.context();
    // The recording's wiring, which runs first, has made the plan position.
    s.presentation = std::make_unique<plan::PlanPresentation>(context, *s.position);
    s.run = std::make_unique<plan::CalculationRun>(context, *s.presentation);
    plan::CalculationRun* run = s.run.get();
    const MainControls& c = window.controls();

    // A close asked for while the search yields waits until the run has unwound, so the
    // search never runs on in a window that is gone.
    QObject::connect(c.Go, &QPushButton::clicked, &window, [run, &window] {
        run->Go_Click();
        if (run->takePendingClose()) window.close();
    });
    window.setCloseGuard([run] { return run->deferClose(); });

    QObject::connect(c.Terminar, &QPushButton::clicked, &window, [run] { run->Terminar_Click(); });
    // The box has toggled its tick by the time it reports the click.
    QObject::connect(c.Check1, &QCheckBox::clicked, &window, [run] { run->Check1_Click(); });
    window.onFocusIn(c.Option5, [run] { run->Option5_GotFocus(); });
    window.onFocusIn(c.Option6, [run] { run->Option6_GotFocus(); });
    window.onFocusOut(c.Segundo, [run] { run->Segundo_LostFocus(); });
    for (QRadioButton* option : {c.Option5, c.Option6}) {
        QObject::connect(option, &QRadioButton::toggled, &window,
                         [run] { run->planInputChanged(); });
    }
    window.onFocusOut(c.Text1, [run] { run->planInputChanged(); });

    wireRunningOrder(window, s);
}

}  // namespace windows
