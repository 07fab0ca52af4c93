#include "windows/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "base/scrambled_texts.h"
#include "catalogue/song_titles.h"
#include "catalogue/time_values.h"
#include "plan/plan_presentation.h"
#include "windows/centring.h"
#include "windows/gap_hint.h"
#include "windows/media_control.h"
#include "windows/picture_box.h"
#include "windows/plan_grid.h"
#include "windows/qt_controls.h"
#include "windows/subsystems.h"
#include "windows/svg_picture.h"
#include "windows/title_room.h"
#include "windows/twips.h"

namespace windows {

namespace {

// Key codes as the handlers know them: the named keys of forms::key; letters and digits
// are their upper-case character codes. Other characters get none, so that no key ("." is
// 46 as a character) can pass for one of the named keys.
int keyCode(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Delete:
            return forms::key::Delete;
        case Qt::Key_Insert:
            return forms::key::Insert;
        case Qt::Key_Backspace:
            return forms::key::Backspace;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return forms::key::Return;
        case Qt::Key_Escape:
            return forms::key::Escape;
        default:
            break;
    }
    // Qt reports a letter key by its upper-case code with or without Shift, so A is 65 in both
    // cases and only shiftState tells them apart.
    const int k = key.key();
    return ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) ? k : 0;
}

// Shift 1, Ctrl 2, Alt 4.
int shiftState(const QKeyEvent& key) {
    const Qt::KeyboardModifiers m = key.modifiers();
    // The bits add up: Ctrl and Shift together give 3. Other modifiers, such as the keypad flag,
    // are left out.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

}  // namespace

// A narrow sans serif of the size the form was drawn for, so every caption fits its box.
QFont formFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QWidget(parent), services_(services), subsystems_(std::make_unique<Subsystems>()) {
    setObjectName(QStringLiteral("Grabeta"));
    setWindowIcon(::windows::windowIcon());
    // Never smaller than drawn; larger, the song list and the plan grid take the room.
    setMinimumSize(drawnSize());
    resize(drawnSize());
    setFont(formFont());
    // Frame captions sit on the frame's border, so the controls inside keep their places.
    setStyleSheet(QStringLiteral(
        "QWidget { font-family: \"Liberation Sans\", \"DejaVu Sans Condensed\", sans-serif;"
        " font-size: 11px; }"
        "QRadioButton, QCheckBox { spacing: 3px; }"
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"));
    buildControls(*this, mainControlTable(), controls_);
    buildPictures(*this, mainPictureTable(), controls_);
    makeRoomForTitles();
    createTimers();
    fillForm();
    setTabOrder();
    wireHandlers();
    Form_Load();
}

MainWindow::~MainWindow() {
    // Runs in the body, while the timers, subsystems and child widgets still exist. After an
    // accepted close it does nothing.
    Form_Unload();
}

QSize MainWindow::drawnSize() {
    return {twipsToPixels(8535), twipsToPixels(5880)};
}

namespace {

// Edges of the form, in twips, that the rule of a larger window goes by.
constexpr int ListRight = 4095;   // Lista's right edge: the right column lies beyond it
constexpr int ListBottom = 2130;  // Lista's bottom: the left column below it moves down
constexpr int GridBottom = 4725;  // Enseña's bottom: the bottom row lies below it
constexpr int RightColumn = 4200;
constexpr int FarRight = 7000;  // of the bottom row: Salir and the note at its right end

// Where a control on the window goes when the window is wider by dw and taller by dh
// pixels than drawn: the list takes the width and the upper half of the height, the grid
// the width and the lower half.
QRect placeFor(const QRect& twips, QWidget* widget, const MainControls& c, int dw, int dh) {
    QRect r = twipsRect(twips.x(), twips.y(), twips.width(), twips.height());
    const int upper = dh / 2;
    if (widget == c.Lista) return r.adjusted(0, 0, dw, upper);
    if (widget == c.Enseña) return r.adjusted(0, upper, dw, dh);
    if (widget == c.Frame5) return r.translated(dw, upper);
    if (twips.y() >= GridBottom) {
        const int dx = twips.x() >= FarRight ? dw : (twips.x() >= RightColumn ? dw / 2 : 0);
        return r.translated(dx, dh);
    }
    if (twips.x() >= RightColumn) return r.translated(dw, 0);
    if (twips.x() < ListRight && twips.y() >= ListBottom) return r.translated(0, upper);
    return r;
}

}  // namespace

void MainWindow::layOutControls(QSize size) {
    const int dw = std::max(0, size.width() - drawnSize().width());
    const int dh = std::max(0, size.height() - drawnSize().height());
    for (const ControlRow& row : mainControlTable()) {
        if (row.frame != nullptr) continue;  // moves with its frame
        QWidget* widget =
            std::visit([this](auto member) -> QWidget* { return controls_.*member; }, row.slot);
        if (widget) widget->setGeometry(placeFor(row.twips, widget, controls_, dw, dh));
    }
    for (const PictureRow& row : mainPictureTable()) {
        if (row.frame != nullptr) continue;
        QWidget* widget = controls_.Picture.at(static_cast<std::size_t>(row.number));
        if (widget) widget->setGeometry(placeFor(row.twips, widget, controls_, dw, dh));
    }
    if (titleRoom_) titleRoom_->setTitled(dw > 0);
    for (const auto& handler : laidOut_) handler(QSize(dw, dh));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutControls(size());
}

// The titles a line shows when the window is larger: only for a line that shows the song
// the titles are of (in the middle of a delete the lines and the table part for a moment).
void MainWindow::makeRoomForTitles() {
    auto listTitles = [this](int line) -> QString {
        const int song = line + 1;
        if (song < 1 || song > state_.NumCanciones || line >= controls_.Lista->count()) return {};
        const catalogue::Cancion& c = state_.Canciones(song);
        const QString lead =
            QStringLiteral("CD %1  Canción Nº %2")
                .arg(catalogue::plainNumber(c.NumCd), catalogue::twoDigits(c.Pista));
        if (!controls_.Lista->item(line)->text().startsWith(lead + QLatin1Char(' '))) return {};
        return catalogue::songTitles(state_, song);
    };
    auto gridTitles = [this](int row, int col) -> QString {
        const catalogue::ProgramState& s = state_;
        if (row < 1 || (col != 1 && col != 2) || (col == 1 && row > s.NumCaraA)) return {};
        const int k = col == 1 ? row : s.NumCaraA + row;
        if (k > s.NumCanciones) return {};
        const int song = s.Orden(k);
        if (song < 1 || song > s.NumCanciones) return {};
        if (controls_.Enseña->cellText(row, col) != plan::songText(s.Canciones(song))) return {};
        return catalogue::songTitles(s, song);
    };
    titleRoom_ = std::make_unique<TitleRoom>(*controls_.Lista, *controls_.Enseña,
                                             std::move(listTitles), std::move(gridTitles));
}

void MainWindow::createTimers() {
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(1000);
    timer2_.setObjectName(QStringLiteral("Timer2"));
    timer2_.setInterval(0);
    // The silence between two songs is this timer's interval: a coarse timer may fire
    // up to 5% early or late, which a listener hears as an uneven gap.
    timer1_.setTimerType(Qt::PreciseTimer);
    timer2_.setTimerType(Qt::PreciseTimer);
    // fillForm takes these by position: index 0 is Timer1 and index 1 is Timer2.
    timerAdapters_.push_back(std::make_unique<TimerControl>(timer1_));
    timerAdapters_.push_back(std::make_unique<TimerControl>(timer2_));
}

// Makes an adapter around the given parts, leaves it in the keeping of adapters_ and returns a
// plain pointer for form_. The adapter has its own heap object, so that pointer stays good as
// adapters_ grows.
template <typename Adapter, typename... Parts>
Adapter* MainWindow::adapt(Parts&... parts) {
    auto adapter = std::make_unique<Adapter>(parts...);
    Adapter* kept = adapter.get();
    adapters_.push_back(std::move(adapter));
    return kept;
}

void MainWindow::fillForm() {
    const MainControls& c = controls_;
    form_.window = this;
    form_.Lista = adapt<ListControl>(*c.Lista);
    form_.Añadir = adapt<ButtonControl>(*c.Añadir);
    form_.Borrar = adapt<ButtonControl>(*c.Borrar);
    form_.B_todas = adapt<ButtonControl>(*c.B_todas);
    form_.Recortar = adapt<ButtonControl>(*c.Recortar);
    form_.Salir = adapt<ButtonControl>(*c.Salir);
    form_.Option1 = adapt<OptionControl>(*c.Option1);
    form_.Option2 = adapt<OptionControl>(*c.Option2);
    form_.Option3 = adapt<OptionControl>(*c.Option3);
    form_.Option4 = adapt<OptionControl>(*c.Option4);
    form_.Minutos = adapt<TextBoxControl>(*c.Minutos);
    form_.Option5 = adapt<OptionControl>(*c.Option5);
    form_.Option6 = adapt<OptionControl>(*c.Option6);
    form_.Segundo = adapt<TextBoxControl>(*c.Segundo);
    form_.Check1 = adapt<CheckControl>(*c.Check1);
    form_.Text1 = adapt<TextBoxControl>(*c.Text1);
    form_.Go = adapt<ButtonControl>(*c.Go);
    form_.Terminar = adapt<ButtonControl>(*c.Terminar);
    form_.Label2 = adapt<LabelControl>(*c.Label2);
    form_.Label5 = adapt<LabelControl>(*c.Label5);
    form_.Label7 = adapt<LabelControl>(*c.Label7);
    form_.Label8 = adapt<LabelControl>(*c.Label8);
    form_.Label9 = adapt<LabelControl>(*c.Label9);
    form_.Frame5 = adapt<FrameControl>(*c.Frame5);
    form_.Text2 = adapt<TextBoxControl>(*c.Text2);
    form_.Principio = adapt<OptionControl>(*c.Principio);
    form_.Final = adapt<OptionControl>(*c.Final);
    form_.Label12 = adapt<LabelControl>(*c.Label12);
    form_.Label13 = adapt<LabelControl>(*c.Label13);
    form_.Label14 = adapt<LabelControl>(*c.Label14);
    form_.Label15 = adapt<LabelControl>(*c.Label15);
    form_.Aceptar = adapt<ButtonControl>(*c.Aceptar);
    form_.Cancerlar = adapt<ButtonControl>(*c.Cancerlar);
    form_.Cd = adapt<MediaControlEnabled>(services_.cd, *c.Cd);
    form_.Enseña = c.Enseña;
    form_.Timer1 = timerAdapters_[0].get();
    form_.Timer2 = timerAdapters_[1].get();
    for (std::size_t number = 1; number < c.Picture.size(); ++number) {
        // Counting starts at 1 because Picture[0] has no row. The later loop over the pictures in
        // setTabOrder relies on this check and tests nothing itself.
        if (c.Picture[number] == nullptr) qFatal("Picture%zu has no row in the table", number);
        form_.pictures[number] = adapt<PictureBoxControl>(*c.Picture[number]);
    }
}

// The Tab key walks the controls in the form's order; the media control comes between
// Terminar and Principio.
void MainWindow::setTabOrder() {
    const MainControls& c = controls_;
    using cdaudio::Button;
    QWidget* const order[] = {c.Añadir,
                              c.Salir,
                              c.Lista,
                              c.Option1,
                              c.Option2,
                              c.Option3,
                              c.Option4,
                              c.Minutos,
                              c.Option5,
                              c.Option6,
                              c.Segundo,
                              c.Check1,
                              c.Text1,
                              c.Borrar,
                              c.B_todas,
                              c.Recortar,
                              c.Go,
                              c.Terminar,
                              &c.Cd->button(Button::Play),
                              &c.Cd->button(Button::Pause),
                              &c.Cd->button(Button::Stop),
                              &c.Cd->button(Button::Eject),
                              c.Principio,
                              c.Final,
                              c.Text2,
                              c.Aceptar,
                              c.Cancerlar};
    // Each call puts the second widget behind the first, so the pairs must run from front to back:
    // Añadir and Salir, then Salir and Lista, and so on.
    for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    // Of an option group the Tab key stops at the selected option only; the arrow keys
    // move within the group.
    const std::vector<std::vector<QRadioButton*>> groups = {
        {c.Option1, c.Option2, c.Option3, c.Option4},
        {c.Option5, c.Option6},
        {c.Principio, c.Final}};
    for (const std::vector<QRadioButton*>& group : groups) {
        // Captures a copy of group, because the connections keep the lambda after the local groups
        // is gone. ClickFocus leaves an unselected option open to the mouse.
        auto follow = [group] {
            for (QRadioButton* option : group)
                option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        };
        // A new selection makes both the old and the new option emit toggled. Each run reads the
        // whole group afresh, so the last one leaves the right policies.
        for (QRadioButton* each : group) connect(each, &QRadioButton::toggled, this, follow);
        // Sets the policies for the options that the table selected, before any has toggled.
        follow();
    }
    // Labels and pictures take no focus.
    for (QLabel* each :
         {c.Label1, c.Label2, c.Label3, c.Label4, c.Label5, c.Label6, c.Label7, c.Label8, c.Label9,
          c.Label10, c.Label11, c.Label12, c.Label13, c.Label14, c.Label15})
        each->setFocusPolicy(Qt::NoFocus);
    for (std::size_t number = 1; number < c.Picture.size(); ++number)
        c.Picture[number]->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::wireHandlers() {
    connect(controls_.Salir, &QPushButton::clicked, this, &MainWindow::Salir_Click);
    wireCatalogue(*this, *subsystems_);
    wireRecording(*this, *subsystems_);
    wirePlan(*this, *subsystems_);
    wireTrimming(*this, *subsystems_);
    wireLevels(*this, *subsystems_);
    wireMeter(*this, *subsystems_);
    wireGapHint(*this);
    wireDeck(*this, *subsystems_);
    wireSides(*this, *subsystems_);
    wireCard(*this, *subsystems_);
    wireLists(*this, *subsystems_);
}

catalogue::Context MainWindow::context() {
    return {state_, form_, services_.cd, services_.boxes, services_.clock, services_.yielder};
}

void MainWindow::Form_Load() {
    centreOnScreen(*this);
    services_.cd.setCommand(cdaudio::Command::Open);
    state_.NumCds = 0;
    state_.NumCanciones = 0;
    state_.Parar = false;
    if (services_.cd.tracks() == 0) services_.cd.setEjectEnabled(false);
    form_.Enseña->setRow(0);
    form_.Enseña->setCol(0);
    form_.Enseña->setPictureFrom(form_.Picture(31));
    state_.TituloVentana = forms::normalTitle();
}

// The window's last words to the device; the device is already closed by then and
// takes them harmlessly.
void MainWindow::Form_Unload() {
    // closeEvent and the destructor both come here. The flag is set before the work, so a listener
    // to unloaded that closes the window again does not repeat it.
    if (unloadedOnce_) return;
    unloadedOnce_ = true;
    // Both timers stop first, so that no later tick sets off work on a closed device.
    timer1_.stop();
    timer2_.stop();
    services_.cd.setCommand(cdaudio::Command::Stop);
    services_.cd.setCommand(cdaudio::Command::Close);
    emit unloaded();
}

void MainWindow::setBusyPointer(bool busy) {
    // Calls do not nest: after two with true, a single false brings the normal pointer back.
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void MainWindow::Salir_Click() {
    // Goes through closeEvent, so the guard can refuse this way of leaving too.
    close();
}

// The normal title comes back at a repaint whenever no calculation or recording has
// its own text in it: with no songs, or with Play enabled.
void MainWindow::paintEvent(QPaintEvent* event) {
    if ((services_.cd.playEnabled() || state_.NumCanciones == 0) &&
        windowTitle() != state_.TituloVentana) {
        setWindowTitle(state_.TituloVentana);
    }
    QWidget::paintEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Once the unloading is done, a further close is accepted without asking the guard.
    if (unloadedOnce_) {
        event->accept();
        return;
    }
    // The guard is optional, and true from it keeps the window open. It is asked before the
    // commands below, so a refused close sends the device neither Stop nor Close.
    if (closeGuard_ && closeGuard_()) {
        event->ignore();
        return;
    }
    services_.cd.setCommand(cdaudio::Command::Stop);
    services_.cd.setCommand(cdaudio::Command::Close);
    event->accept();
    Form_Unload();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Handlers run at once, before the widget itself sees the key, and the key still goes on
        // to the widget afterwards. Several handlers for one widget run in the order they were
        // registered.
        for (const auto& [widget, handler] : keyDown_) {
            if (widget == watched) handler(keyCode(*key), shiftState(*key));
        }
    }
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // Focus that moves to another window and back is no change of control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const auto& handlers = type == QEvent::FocusIn ? focusIn_ : focusOut_;
            // Moving between two controls sends FocusOut before FocusIn, and the queued calls keep
            // that order.
            for (const auto& [widget, handler] : handlers) {
                if (widget == watched) {
                    // Let the focus change finish before the handler moves it again.
                    QMetaObject::invokeMethod(this, handler, Qt::QueuedConnection);
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::onFocusIn(QWidget* widget, std::function<void()> handler) {
    // Installing the same filter again does not double it, so one widget can be registered for
    // both focus and keys and each event still passes through once.
    widget->installEventFilter(this);
    focusIn_.emplace_back(widget, std::move(handler));
}

void MainWindow::onFocusOut(QWidget* widget, std::function<void()> handler) {
    // Because the call is queued, the focus has already moved on when this handler runs, and the
    // handler may send it back.
    widget->installEventFilter(this);
    focusOut_.emplace_back(widget, std::move(handler));
}

// A key held down calls the handler again at each repeat, and a key without a code arrives as 0.
void MainWindow::onKeyDown(QWidget* widget, std::function<void(int, int)> handler) {
    widget->installEventFilter(this);
    keyDown_.emplace_back(widget, std::move(handler));
}

}  // namespace windows
