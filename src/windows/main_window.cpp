#include "windows/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "base/scrambled_texts.h"
#include "windows/centring.h"
#include "windows/media_control.h"
#include "windows/picture_box.h"
#include "windows/plan_grid.h"
#include "windows/qt_controls.h"
#include "windows/subsystems.h"
#include "windows/svg_picture.h"
#include "windows/twips.h"

namespace windows {

namespace {

QRect tw(int left, int top, int width, int height) {
    return {left, top, width, height};
}

void place(QWidget& widget, const QRect& twips) {
    widget.setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

QString withoutMnemonic(const QString& caption) {
    return QString(caption).remove(QLatin1Char('&'));
}

// Key codes as the handlers know them: the Delete key is 46; letters and digits are
// their upper-case character codes. Other characters get none, so that no key ("." is
// 46 as a character) can pass for one of the named keys.
int keyCode(const QKeyEvent& key) {
    switch (key.key()) {
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
    }
    const int k = key.key();
    return ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) ? k : 0;
}

// Shift 1, Ctrl 2, Alt 4.
int shiftState(const QKeyEvent& key) {
    const Qt::KeyboardModifiers m = key.modifiers();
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
    setFixedSize(twipsToPixels(8535), twipsToPixels(5880));
    setFont(formFont());
    // Frame captions sit on the frame's border, so the controls inside keep their places.
    setStyleSheet(QStringLiteral(
        "QWidget { font-family: \"Liberation Sans\", \"DejaVu Sans Condensed\", sans-serif;"
        " font-size: 11px; }"
        "QRadioButton, QCheckBox { spacing: 3px; }"
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"));
    createControls();
    createPictures();
    fillForm();
    setTabOrder();
    wireHandlers();
    Form_Load();
}

MainWindow::~MainWindow() {
    Form_Unload();
}

QPushButton* MainWindow::button(const char* name, const QString& caption, QWidget* parent,
                                const QRect& twips) {
    auto* widget = new QPushButton(caption, parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(withoutMnemonic(caption));
    place(*widget, twips);
    keep(widget->objectName(), std::make_unique<ButtonControl>(*widget));
    return widget;
}

QRadioButton* MainWindow::option(const char* name, const QString& caption, QWidget* parent,
                                 const QRect& twips) {
    auto* widget = new QRadioButton(caption, parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(withoutMnemonic(caption));
    place(*widget, twips);
    keep(widget->objectName(), std::make_unique<OptionControl>(*widget));
    return widget;
}

QLineEdit* MainWindow::textBox(const char* name, const QString& role, int maxLength,
                               QWidget* parent, const QRect& twips) {
    auto* widget = new QLineEdit(parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(role);
    widget->setMaxLength(maxLength);
    place(*widget, twips);
    keep(widget->objectName(), std::make_unique<TextBoxControl>(*widget));
    return widget;
}

QLabel* MainWindow::label(const char* name, const QString& caption, QWidget* parent,
                          const QRect& twips) {
    auto* widget = new QLabel(caption, parent);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setTextFormat(Qt::PlainText);
    if (!caption.isEmpty()) widget->setAccessibleName(caption.trimmed());
    place(*widget, twips);
    keep(widget->objectName(), std::make_unique<LabelControl>(*widget));
    return widget;
}

QGroupBox* MainWindow::frame(const char* name, const QString& caption, const QRect& twips) {
    auto* widget = new QGroupBox(caption, this);
    widget->setObjectName(QString::fromUtf8(name));
    widget->setAccessibleName(caption.trimmed());
    place(*widget, twips);
    keep(widget->objectName(), std::make_unique<FrameControl>(*widget));
    return widget;
}

PictureWidget* MainWindow::picture(int number, const QString& role, const QString& image,
                                   QWidget* parent, const QRect& twips) {
    auto* widget = new PictureWidget(parent);
    widget->setObjectName(QStringLiteral("Picture%1").arg(number));
    widget->setAccessibleName(role);
    place(*widget, twips);
    widget->showPicture(image);
    auto adapter = std::make_unique<PictureBoxControl>(*widget);
    form_.pictures[static_cast<std::size_t>(number)] = adapter.get();
    keep(widget->objectName(), std::move(adapter));
    return widget;
}

void MainWindow::createControls() {
    // Frames first, so that the controls inside them have their parent.
    QGroupBox* duracion = frame("Duracion", QStringLiteral("Duracion "), tw(4320, 630, 2175, 1800));
    QGroupBox* silencio =
        frame("Silencio", QStringLiteral("T. entre Canciones "), tw(6600, 630, 1815, 1095));
    QGroupBox* frame1 = frame("Frame1", QStringLiteral("Calcular "), tw(6600, 1750, 1815, 670));
    QGroupBox* total =
        frame("Total", QStringLiteral("Informacion del Cd "), tw(120, 2160, 3975, 1000));
    QGroupBox* frame2 = frame("Frame2", QStringLiteral(" Estado "), tw(120, 4680, 2775, 1095));
    frame("Frame3", QStringLiteral("Tiempo de Grabacion "), tw(4320, 2445, 2175, 735));
    frame("Frame4", QStringLiteral("Cancion "), tw(6600, 2445, 1815, 735));

    button("Añadir", QStringLiteral("&Añadir Canciones del CD"), this, tw(3720, 5350, 2295, 400));
    button("Salir", QStringLiteral("&Salir"), this, tw(7200, 5350, 1215, 400));

    auto* lista = new QListWidget(this);
    lista->setObjectName(QStringLiteral("Lista"));
    lista->setAccessibleName(QStringLiteral("Lista de canciones"));
    lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lista->setStyleSheet(QStringLiteral("QListWidget { background-color: rgb(192, 192, 192); }"));
    lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    place(*lista, tw(120, 120, 3975, 2010));
    keep(lista->objectName(), std::make_unique<ListControl>(*lista));

    option("Option1", QStringLiteral("&46 Minutos"), duracion, tw(240, 240, 1215, 400));
    option("Option2", QStringLiteral("&60 Minutos"), duracion, tw(240, 600, 1215, 400))
        ->setChecked(true);
    option("Option3", QStringLiteral("&90 Minutos"), duracion, tw(240, 960, 1215, 400));
    option("Option4", QStringLiteral("&Otros"), duracion, tw(240, 1320, 735, 405));
    textBox("Minutos", QStringLiteral("Minutos de la cinta"), 3, duracion, tw(1125, 1395, 495, 285))
        ->setEnabled(false);

    option("Option5", QStringLiteral("&Ninguno"), silencio, tw(240, 240, 975, 405))
        ->setChecked(true);
    option("Option6", QStringLiteral("&Parada"), silencio, tw(240, 600, 855, 405));
    textBox("Segundo", QStringLiteral("Segundos entre canciones"), 2, silencio,
            tw(1200, 675, 375, 285))
        ->setEnabled(false);

    auto* check1 = new QCheckBox(QStringLiteral("&Todas"), this);
    check1->setObjectName(QStringLiteral("Check1"));
    check1->setAccessibleName(QStringLiteral("Todas"));
    check1->setChecked(true);
    place(*check1, tw(6840, 2040, 855, 255));
    keep(check1->objectName(), std::make_unique<CheckControl>(*check1));
    textBox("Text1", QStringLiteral("Segundos libres admitidos en la cara A"), 3, frame1,
            tw(1200, 240, 495, 285))
        ->setVisible(false);

    button("Borrar", QStringLiteral("&Borrar"), this, tw(120, 3300, 615, 400))->setEnabled(false);
    button("B_todas", QStringLiteral("Borrar To&das"), this, tw(840, 3300, 1080, 400))
        ->setEnabled(false);
    button("Recortar", QStringLiteral("&Recortar"), this, tw(2040, 3300, 855, 400))
        ->setEnabled(false);
    button("Go", QStringLiteral("&Calcular"), this, tw(120, 4250, 1350, 400))->setEnabled(false);
    button("Terminar", QStringLiteral("&Terminar"), this, tw(1560, 4250, 1320, 400))
        ->setEnabled(false);

    label("Label4", QStringLiteral("Numero de Canciones:"), total, tw(120, 240, 1695, 255));
    label("Label5", QString(), total, tw(2450, 240, 1095, 255))
        ->setAccessibleName(QStringLiteral("Numero de canciones"));
    label("Label1", QStringLiteral("Tiempo Total de las canciones:"), total,
          tw(120, 480, 2295, 255));
    label("Label2", QString(), total, tw(2520, 480, 1335, 255))
        ->setAccessibleName(QStringLiteral("Tiempo total"));
    label("Label3", QStringLiteral("Tiempo Cinta Optima:"), total, tw(120, 720, 1815, 255));
    label("Label9", QString(), total, tw(2090, 720, 1785, 255))
        ->setAccessibleName(QStringLiteral("Cinta libre por cara"));

    label("Label10", QStringLiteral("Solucion :"), frame2, tw(120, 360, 735, 255));
    label("Label7", QString(), frame2, tw(960, 360, 1695, 255))
        ->setAccessibleName(QStringLiteral("Solucion"));
    label("Label11", QStringLiteral("Tiempo :"), frame2, tw(120, 720, 735, 255));
    label("Label8", QString(), frame2, tw(1150, 720, 1215, 255))
        ->setAccessibleName(QStringLiteral("Tiempo de calculo"));

    mediaControl_ = new MediaControl(services_.cd, this);
    place(*mediaControl_, tw(3000, 3300, 615, 2475));
    keep(mediaControl_->objectName(),
         std::make_unique<MediaControlEnabled>(services_.cd, *mediaControl_));

    grid_ = new PlanGrid(this);
    grid_->setObjectName(QStringLiteral("Enseña"));
    grid_->setAccessibleName(QStringLiteral("Plan de grabacion"));
    place(*grid_, tw(3765, 3300, 4650, 1425));
    grid_->setVisible(false);

    // The trimming frame lies over the grid; the two are never shown together.
    QGroupBox* frame5 = frame("Frame5", QStringLiteral("Recorte "), tw(3840, 3230, 4575, 1335));
    frame5->setVisible(false);
    label("Label6", QStringLiteral("Tiempo (seg)"), frame5, tw(120, 360, 1095, 255));
    textBox("Text2", QStringLiteral("Segundos a recortar"), 3, frame5, tw(1200, 330, 495, 285));
    option("Principio", QStringLiteral("Al &Principio"), frame5, tw(120, 720, 1095, 255));
    option("Final", QStringLiteral("Al &Final"), frame5, tw(120, 960, 855, 255))->setChecked(true);
    label("Label12", QString(), frame5, tw(1320, 720, 1575, 255))
        ->setAccessibleName(QStringLiteral("Tiempo actual de la cancion"));
    label("Label13", QString(), frame5, tw(1320, 960, 1575, 255))
        ->setAccessibleName(QStringLiteral("Tiempo de la cancion despues"));
    label("Label14", QString(), frame5, tw(2880, 720, 1575, 255))
        ->setAccessibleName(QStringLiteral("Tiempo actual de la cinta"));
    label("Label15", QString(), frame5, tw(2880, 960, 1560, 255))
        ->setAccessibleName(QStringLiteral("Tiempo de la cinta despues"));
    button("Aceptar", QStringLiteral("&Aceptar"), frame5, tw(2400, 240, 975, 400));
    button("Cancerlar", QStringLiteral("&Cancelar"), frame5, tw(3480, 240, 975, 400));

    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(1000);
    timer2_.setObjectName(QStringLiteral("Timer2"));
    timer2_.setInterval(0);
    // The silence between two songs is this timer's interval: a coarse timer may fire
    // up to 5% early or late, which a listener hears as an uneven gap.
    timer1_.setTimerType(Qt::PreciseTimer);
    timer2_.setTimerType(Qt::PreciseTimer);
    timerAdapters_.push_back(std::make_unique<TimerControl>(timer1_));
    timerAdapters_.push_back(std::make_unique<TimerControl>(timer2_));
}

void MainWindow::createPictures() {
    auto* frame3 = findChild<QGroupBox*>(QStringLiteral("Frame3"));
    auto* frame4 = findChild<QGroupBox*>(QStringLiteral("Frame4"));
    for (int digit = 0; digit <= 9; ++digit) {
        const int row = digit / 5;
        const int column = digit % 5;
        picture(digit + 1, QStringLiteral("Imagen del digito %1").arg(digit),
                QStringLiteral("digit%1").arg(digit), this,
                tw(240 + 480 * column, 240 + 600 * row, 435, 435))
            ->setVisible(false);
    }
    picture(16, QStringLiteral("Centenas de minutos"), {}, frame3, tw(200, 300, 255, 255));
    picture(12, QStringLiteral("Decenas de minutos"), {}, frame3, tw(530, 300, 255, 255));
    picture(13, QStringLiteral("Unidades de minutos"), {}, frame3, tw(860, 300, 255, 255));
    picture(11, QStringLiteral("Dos puntos del reloj"), QStringLiteral("colon"), frame3,
            tw(1280, 420, 150, 150))
        ->setVisible(false);
    picture(14, QStringLiteral("Decenas de segundos"), {}, frame3, tw(1445, 300, 255, 255));
    picture(15, QStringLiteral("Unidades de segundos"), {}, frame3, tw(1775, 300, 255, 255));

    picture(22, QStringLiteral("Numero de CD"), {}, frame4, tw(200, 300, 255, 255));
    picture(23, QStringLiteral("Guion entre CD y pista"), QStringLiteral("dash"), frame4,
            tw(600, 330, 375, 375))
        ->setVisible(false);
    picture(20, QStringLiteral("Decenas de la pista"), {}, frame4, tw(1050, 300, 255, 255));
    picture(21, QStringLiteral("Unidades de la pista"), {}, frame4, tw(1380, 300, 255, 255));

    for (int step = 0; step < 4; ++step) {
        picture(27 + step, QStringLiteral("Disco girando, paso %1").arg(step + 1),
                QStringLiteral("disc%1").arg(step), this, tw(6360, 5330, 480, 480))
            ->setVisible(false);
    }
    picture(31, QStringLiteral("Casete"), QStringLiteral("cassette"), this,
            tw(6360, 5760, 495, 345))
        ->setVisible(false);

    picture(17, QStringLiteral("Grabeta"), QStringLiteral("banner"), this,
            tw(5040, 120, 2670, 465));
    picture(18, QStringLiteral("Disco compacto"), QStringLiteral("deco_cd"), this,
            tw(4320, 120, 480, 480));
    picture(19, QStringLiteral("Casete"), QStringLiteral("deco_cassette"), this,
            tw(7920, 120, 480, 480));
    picture(24, QStringLiteral("Onda de sonido"), QStringLiteral("deco_wave"), this,
            tw(4680, 4800, 2715, 510));
    picture(25, QStringLiteral("Altavoz"), QStringLiteral("deco_speaker"), this,
            tw(3800, 4800, 480, 480));
    picture(26, QStringLiteral("Nota musical"), QStringLiteral("deco_note"), this,
            tw(7920, 4800, 480, 480));
    picture(32, QStringLiteral("Indicador de nivel"), QStringLiteral("deco_meter"), this,
            tw(120, 3800, 2700, 375));
}

void MainWindow::keep(const QString& name, std::unique_ptr<forms::Control> adapter) {
    adaptersByName_.emplace_back(name, adapter.get());
    adapters_.push_back(std::move(adapter));
}

template <typename T>
T* MainWindow::adapter(const char* name) const {
    const QString wanted = QString::fromUtf8(name);
    for (const auto& [key, value] : adaptersByName_) {
        if (key == wanted) {
            T* typed = dynamic_cast<T*>(value);
            Q_ASSERT(typed);
            return typed;
        }
    }
    Q_ASSERT(false);
    return nullptr;
}

void MainWindow::fillForm() {
    using forms::Captioned;
    using forms::OptionButton;
    using forms::TextBox;
    form_.window = this;
    form_.Lista = adapter<forms::ListBox>("Lista");
    form_.Añadir = adapter<Captioned>("Añadir");
    form_.Borrar = adapter<Captioned>("Borrar");
    form_.B_todas = adapter<Captioned>("B_todas");
    form_.Recortar = adapter<Captioned>("Recortar");
    form_.Salir = adapter<Captioned>("Salir");
    form_.Option1 = adapter<OptionButton>("Option1");
    form_.Option2 = adapter<OptionButton>("Option2");
    form_.Option3 = adapter<OptionButton>("Option3");
    form_.Option4 = adapter<OptionButton>("Option4");
    form_.Minutos = adapter<TextBox>("Minutos");
    form_.Option5 = adapter<OptionButton>("Option5");
    form_.Option6 = adapter<OptionButton>("Option6");
    form_.Segundo = adapter<TextBox>("Segundo");
    form_.Check1 = adapter<forms::CheckBox>("Check1");
    form_.Text1 = adapter<TextBox>("Text1");
    form_.Go = adapter<Captioned>("Go");
    form_.Terminar = adapter<Captioned>("Terminar");
    form_.Label2 = adapter<Captioned>("Label2");
    form_.Label5 = adapter<Captioned>("Label5");
    form_.Label7 = adapter<Captioned>("Label7");
    form_.Label8 = adapter<Captioned>("Label8");
    form_.Label9 = adapter<Captioned>("Label9");
    form_.Frame5 = adapter<Captioned>("Frame5");
    form_.Text2 = adapter<TextBox>("Text2");
    form_.Principio = adapter<OptionButton>("Principio");
    form_.Final = adapter<OptionButton>("Final");
    form_.Label12 = adapter<Captioned>("Label12");
    form_.Label13 = adapter<Captioned>("Label13");
    form_.Label14 = adapter<Captioned>("Label14");
    form_.Label15 = adapter<Captioned>("Label15");
    form_.Aceptar = adapter<Captioned>("Aceptar");
    form_.Cancerlar = adapter<Captioned>("Cancerlar");
    form_.Cd = adapter<forms::Control>("Cd");
    form_.Enseña = grid_;
    form_.Timer1 = timerAdapters_[0].get();
    form_.Timer2 = timerAdapters_[1].get();
}

// The Tab key walks the controls in the form's order; the media control comes between
// Terminar and Principio.
void MainWindow::setTabOrder() {
    static const char* const order[] = {
        "Añadir",  "Salir",     "Lista",   "Option1",  "Option2", "Option3",  "Option4",
        "Minutos", "Option5",   "Option6", "Segundo",  "Check1",  "Text1",    "Borrar",
        "B_todas", "Recortar",  "Go",      "Terminar", "CdPlay",  "CdPause",  "CdStop",
        "CdEject", "Principio", "Final",   "Text2",    "Aceptar", "Cancerlar"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        auto* widget = findChild<QWidget*>(QString::fromUtf8(name));
        Q_ASSERT(widget);
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    // Of an option group the Tab key stops at the selected option only; the arrow keys
    // move within the group.
    for (QRadioButton* each : findChildren<QRadioButton*>()) {
        auto follow = [each] {
            const QList<QRadioButton*> group = each->parentWidget()->findChildren<QRadioButton*>(
                QString(), Qt::FindDirectChildrenOnly);
            for (QRadioButton* option : group)
                option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        };
        connect(each, &QRadioButton::toggled, this, follow);
        follow();
    }
    // Labels, frames, pictures and the grid take no focus.
    for (QLabel* each : findChildren<QLabel*>()) each->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::wireHandlers() {
    connect(&control<QPushButton>(*this, QStringLiteral("Salir")), &QPushButton::clicked, this,
            &MainWindow::Salir_Click);
    wireCatalogue(*this, *subsystems_);
    wireRecording(*this, *subsystems_);
    wirePlan(*this, *subsystems_);
    wireTrimming(*this, *subsystems_);
}

catalogue::Context MainWindow::context() {
    return {state_, form_, services_.cd, services_.boxes, services_.clock, services_.yielder};
}

void MainWindow::Form_Load() {
    centreOnScreen(*this);
    services_.cd.setCommand(QStringLiteral("Open"));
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
    if (unloadedOnce_) return;
    unloadedOnce_ = true;
    timer1_.stop();
    timer2_.stop();
    services_.cd.setCommand(QStringLiteral("stop"));
    services_.cd.setCommand(QStringLiteral("Close"));
    emit unloaded();
}

void MainWindow::setBusyPointer(bool busy) {
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void MainWindow::Salir_Click() {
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
    if (unloadedOnce_) {
        event->accept();
        return;
    }
    if (closeGuard_ && closeGuard_()) {
        event->ignore();
        return;
    }
    services_.cd.setCommand(QStringLiteral("stop"));
    services_.cd.setCommand(QStringLiteral("close"));
    event->accept();
    Form_Unload();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (const auto& [widget, handler] : keyDown_) {
            if (widget == watched) handler(keyCode(*key), shiftState(*key));
        }
    }
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // Focus that moves to another window and back is no change of control.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const auto& handlers = type == QEvent::FocusIn ? focusIn_ : focusOut_;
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
    widget->installEventFilter(this);
    focusIn_.emplace_back(widget, std::move(handler));
}

void MainWindow::onFocusOut(QWidget* widget, std::function<void()> handler) {
    widget->installEventFilter(this);
    focusOut_.emplace_back(widget, std::move(handler));
}

void MainWindow::onKeyDown(QWidget* widget, std::function<void(int, int)> handler) {
    widget->installEventFilter(this);
    keyDown_.emplace_back(widget, std::move(handler));
}

}  // namespace windows
