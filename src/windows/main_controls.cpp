/*
 * Makes the main window's controls from two fixed tables, one for ordinary controls and one for
 * numbered pictures. Each row becomes a widget on its frame or on the window, gets its names,
 * place and start state, and is then stored in the given MainControls. A frame is looked up in
 * that same MainControls, which earlier rows have filled, so a row moved above its frame no longer
 * builds. Controls go first and pictures second, because some pictures lie in frames of the first
 * table. The Qt parents own the widgets; MainControls holds plain pointers to them.
 */
#include "windows/main_controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <type_traits>

#include "windows/media_control.h"
#include "windows/picture_box.h"
#include "windows/plan_grid.h"
#include "windows/twips.h"

namespace windows {

namespace {

using C = MainControls;

// clang-format off
const ControlRow ControlTable[] = {
    // Frames first, so that the controls inside them have their parent.
    {&C::Duracion,  "Duracion",  "Duracion ",              nullptr,       {4320, 630, 2175, 1800}},
    {&C::Silencio,  "Silencio",  "T. entre Canciones ",    nullptr,       {6600, 630, 1815, 1095}},
    {&C::Frame1,    "Frame1",    "Calcular ",              nullptr,       {6600, 1750, 1815, 670}},
    {&C::Total,     "Total",     "Informacion del Cd ",    nullptr,       {120, 2160, 3975, 1000}},
    {&C::Frame2,    "Frame2",    " Estado ",               nullptr,       {120, 4680, 2775, 1095}},
    {&C::Frame3,    "Frame3",    "Tiempo de Grabacion ",   nullptr,       {4320, 2445, 2175, 735}},
    {&C::Frame4,    "Frame4",    "Cancion ",               nullptr,       {6600, 2445, 1815, 735}},

    {&C::Añadir,    "Añadir",    "&Añadir Canciones del CD", nullptr,     {3720, 5350, 2295, 400}},
    {&C::Salir,     "Salir",     "&Salir",                 nullptr,       {7200, 5350, 1215, 400}},
    {&C::Lista,     "Lista",     nullptr,                  nullptr,       {120, 120, 3975, 2010},
     Plain, 0, "Lista de canciones"},

    {&C::Option1,   "Option1",   "&46 Minutos",            &C::Duracion,  {240, 240, 1215, 400}},
    {&C::Option2,   "Option2",   "&60 Minutos",            &C::Duracion,  {240, 600, 1215, 400}, Selected},
    {&C::Option3,   "Option3",   "&90 Minutos",            &C::Duracion,  {240, 960, 1215, 400}},
    {&C::Option4,   "Option4",   "&Otros",                 &C::Duracion,  {240, 1320, 735, 405}},
    {&C::Minutos,   "Minutos",   nullptr,                  &C::Duracion,  {1125, 1395, 495, 285},
     Disabled, 3, "Minutos de la cinta"},

    {&C::Option5,   "Option5",   "&Ninguno",               &C::Silencio,  {240, 240, 975, 405}, Selected},
    {&C::Option6,   "Option6",   "&Parada",                &C::Silencio,  {240, 600, 855, 405}},
    {&C::Segundo,   "Segundo",   nullptr,                  &C::Silencio,  {1200, 675, 375, 285},
     Disabled, 2, "Segundos entre canciones"},

    // The check box stands over Frame1 but is not inside it.
    {&C::Check1,    "Check1",    "&Todas",                 nullptr,       {6840, 2040, 855, 255}, Selected},
    {&C::Text1,     "Text1",     nullptr,                  &C::Frame1,    {1200, 240, 495, 285},
     Hidden, 3, "Segundos libres admitidos en la cara A"},

    {&C::Borrar,    "Borrar",    "&Borrar",                nullptr,       {120, 3300, 615, 400}, Disabled},
    {&C::B_todas,   "B_todas",   "Borrar To&das",          nullptr,       {840, 3300, 1080, 400}, Disabled},
    {&C::Recortar,  "Recortar",  "&Recortar",              nullptr,       {2040, 3300, 855, 400}, Disabled},
    {&C::Go,        "Go",        "&Calcular",              nullptr,       {120, 4250, 1350, 400}, Disabled},
    {&C::Terminar,  "Terminar",  "&Terminar",              nullptr,       {1560, 4250, 1320, 400}, Disabled},

    {&C::Label4,    "Label4",    "Numero de Canciones:",   &C::Total,     {120, 240, 1695, 255}},
    {&C::Label5,    "Label5",    "",                       &C::Total,     {2450, 240, 1095, 255},
     Plain, 0, "Numero de canciones"},
    {&C::Label1,    "Label1",    "Tiempo Total de las canciones:", &C::Total, {120, 480, 2295, 255}},
    {&C::Label2,    "Label2",    "",                       &C::Total,     {2520, 480, 1335, 255},
     Plain, 0, "Tiempo total"},
    {&C::Label3,    "Label3",    "Tiempo Cinta Optima:",   &C::Total,     {120, 720, 1815, 255}},
    {&C::Label9,    "Label9",    "",                       &C::Total,     {2090, 720, 1785, 255},
     Plain, 0, "Cinta libre por cara"},

    {&C::Label10,   "Label10",   "Solucion :",             &C::Frame2,    {120, 360, 735, 255}},
    {&C::Label7,    "Label7",    "",                       &C::Frame2,    {960, 360, 1695, 255},
     Plain, 0, "Solucion"},
    {&C::Label11,   "Label11",   "Tiempo :",               &C::Frame2,    {120, 720, 735, 255}},
    {&C::Label8,    "Label8",    "",                       &C::Frame2,    {1150, 720, 1215, 255},
     Plain, 0, "Tiempo de calculo"},

    {&C::Cd,        "Cd",        nullptr,                  nullptr,       {3000, 3300, 615, 2475},
     Plain, 0, "Control del CD"},
    {&C::Enseña,    "Enseña",    nullptr,                  nullptr,       {3765, 3300, 4650, 1425},
     Hidden, 0, "Plan de grabacion"},

    // The trimming frame lies over the grid; the two are never shown together.
    {&C::Frame5,    "Frame5",    "Recorte ",               nullptr,       {3840, 3230, 4575, 1335}, Hidden},
    {&C::Label6,    "Label6",    "Tiempo (seg)",           &C::Frame5,    {120, 360, 1095, 255}},
    {&C::Text2,     "Text2",     nullptr,                  &C::Frame5,    {1200, 330, 495, 285},
     Plain, 3, "Segundos a recortar"},
    {&C::Principio, "Principio", "Al &Principio",          &C::Frame5,    {120, 720, 1095, 255}},
    {&C::Final,     "Final",     "Al &Final",              &C::Frame5,    {120, 960, 855, 255}, Selected},
    {&C::Label12,   "Label12",   "",                       &C::Frame5,    {1320, 720, 1575, 255},
     Plain, 0, "Tiempo actual de la cancion"},
    {&C::Label13,   "Label13",   "",                       &C::Frame5,    {1320, 960, 1575, 255},
     Plain, 0, "Tiempo de la cancion despues"},
    {&C::Label14,   "Label14",   "",                       &C::Frame5,    {2880, 720, 1575, 255},
     Plain, 0, "Tiempo actual de la cinta"},
    {&C::Label15,   "Label15",   "",                       &C::Frame5,    {2880, 960, 1560, 255},
     Plain, 0, "Tiempo de la cinta despues"},
    {&C::Aceptar,   "Aceptar",   "&Aceptar",               &C::Frame5,    {2400, 240, 975, 400}},
    {&C::Cancerlar, "Cancerlar", "&Cancelar",              &C::Frame5,    {3480, 240, 975, 400}},
};

// The number, not the position in the table, decides the slot in MainControls::Picture. The
// numbers 1 to 32 each occur once, and MainWindow::fillForm stops the program if one is missing.
// The clock's boxes, from left to right, are 16, 12, 13, then 11 for the colon, then 14 and 15.
const PictureRow PictureTable[] = {
    // The digit holders: 0 to 4 in the first row, 5 to 9 in the second.
    {1,  "Imagen del digito 0",    "digit0",   nullptr,    {240, 240, 435, 435},  Hidden},
    {2,  "Imagen del digito 1",    "digit1",   nullptr,    {720, 240, 435, 435},  Hidden},
    {3,  "Imagen del digito 2",    "digit2",   nullptr,    {1200, 240, 435, 435}, Hidden},
    {4,  "Imagen del digito 3",    "digit3",   nullptr,    {1680, 240, 435, 435}, Hidden},
    {5,  "Imagen del digito 4",    "digit4",   nullptr,    {2160, 240, 435, 435}, Hidden},
    {6,  "Imagen del digito 5",    "digit5",   nullptr,    {240, 840, 435, 435},  Hidden},
    {7,  "Imagen del digito 6",    "digit6",   nullptr,    {720, 840, 435, 435},  Hidden},
    {8,  "Imagen del digito 7",    "digit7",   nullptr,    {1200, 840, 435, 435}, Hidden},
    {9,  "Imagen del digito 8",    "digit8",   nullptr,    {1680, 840, 435, 435}, Hidden},
    {10, "Imagen del digito 9",    "digit9",   nullptr,    {2160, 840, 435, 435}, Hidden},

    {16, "Centenas de minutos",    nullptr,    &C::Frame3, {200, 300, 255, 255}},
    {12, "Decenas de minutos",     nullptr,    &C::Frame3, {530, 300, 255, 255}},
    {13, "Unidades de minutos",    nullptr,    &C::Frame3, {860, 300, 255, 255}},
    {11, "Dos puntos del reloj",   "colon",    &C::Frame3, {1280, 420, 150, 150}, Hidden},
    {14, "Decenas de segundos",    nullptr,    &C::Frame3, {1445, 300, 255, 255}},
    {15, "Unidades de segundos",   nullptr,    &C::Frame3, {1775, 300, 255, 255}},

    {22, "Numero de CD",           nullptr,    &C::Frame4, {200, 300, 255, 255}},
    {23, "Guion entre CD y pista", "dash",     &C::Frame4, {600, 330, 375, 375}, Hidden},
    {20, "Decenas de la pista",    nullptr,    &C::Frame4, {1050, 300, 255, 255}},
    {21, "Unidades de la pista",   nullptr,    &C::Frame4, {1380, 300, 255, 255}},

    // The recording animation, all four steps at one place.
    {27, "Disco girando, paso 1",  "disc0",    nullptr,    {6360, 5330, 480, 480}, Hidden},
    {28, "Disco girando, paso 2",  "disc1",    nullptr,    {6360, 5330, 480, 480}, Hidden},
    {29, "Disco girando, paso 3",  "disc2",    nullptr,    {6360, 5330, 480, 480}, Hidden},
    {30, "Disco girando, paso 4",  "disc3",    nullptr,    {6360, 5330, 480, 480}, Hidden},
    {31, "Casete",                 "cassette", nullptr,    {6360, 5760, 495, 345}, Hidden},

    {17, "Grabeta",                "banner",        nullptr, {5040, 120, 2670, 465}},
    {18, "Disco compacto",         "deco_cd",       nullptr, {4320, 120, 480, 480}},
    {19, "Casete",                 "deco_cassette", nullptr, {7920, 120, 480, 480}},
    {24, "Onda de sonido",         "deco_wave",     nullptr, {4680, 4800, 2715, 510}},
    {25, "Altavoz",                "deco_speaker",  nullptr, {3800, 4800, 480, 480}},
    {26, "Nota musical",           "deco_note",     nullptr, {7920, 4800, 480, 480}},
    {32, "Indicador de nivel",     "deco_meter",    nullptr, {120, 3800, 2700, 375}},
};
// clang-format on

QString text(const char* utf8) {
    // The literals are UTF-8, as Añadir needs. A null pointer gives a null QString, so rows may
    // leave out caption, role or image.
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The rectangle counts from the parent's corner, as setGeometry does. Option1 at 240, 240 in
// Duracion, itself at 4320, 630, therefore stands at 4560, 870 twips on the window.
void place(QWidget& widget, const QRect& twips) {
    widget.setGeometry(twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

// The frame a row lies in, made by an earlier row; the window when it names none.
QWidget& parentOf(QWidget& window, MainControls& controls, MemberOf<QGroupBox> frame,
                  const char* name) {
    // A null member pointer is the table's way of saying that the control stands on the window
    // itself.
    if (frame == nullptr) return window;
    QGroupBox* made = controls.*frame;
    // The members of MainControls start as null, so null here means the frame's row comes later or
    // not at all. qFatal ends the program, so a wrong row order shows at once.
    if (made == nullptr) qFatal("Control %s lies in a frame that no earlier row has made", name);
    return *made;
}

// One maker per kind of control: the widget with its caption and the properties of
// its kind; what every control shares is set afterwards.
template <typename Widget>
Widget* make(const ControlRow& row, QWidget& parent) {
    // The kind is chosen at compile time and the other branches are discarded, so each may call
    // functions that other kinds lack.
    if constexpr (std::is_same_v<Widget, QLabel>) {
        auto* label = new QLabel(text(row.caption), &parent);
        // Left to itself a label guesses the format, and a value that looks like markup would be
        // shown as rich text.
        label->setTextFormat(Qt::PlainText);
        return label;
    } else if constexpr (std::is_same_v<Widget, QGroupBox>) {
        return new QGroupBox(text(row.caption), &parent);
    } else if constexpr (std::is_base_of_v<QAbstractButton, Widget>) {
        // Takes in push buttons, radio buttons and the check box alike. The ampersand in a caption
        // makes the next letter its Alt shortcut: &Salir answers to Alt+S.
        return new Widget(text(row.caption), &parent);
    } else if constexpr (std::is_same_v<Widget, QLineEdit>) {
        auto* edit = new QLineEdit(&parent);
        // Each text box row must give a length, since the default of 0 would leave a box that
        // takes no characters.
        edit->setMaxLength(row.maxLength);
        return edit;
    } else if constexpr (std::is_same_v<Widget, QListWidget>) {
        auto* list = new QListWidget(&parent);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // While the list is frozen its lines must stay readable: the style's disabled
        // grey is barely lighter than the list's own grey.
        list->setStyleSheet(
            QStringLiteral("QListWidget { background-color: rgb(192, 192, 192); }"
                           "QListWidget:disabled { color: rgb(80, 80, 80); }"));
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return list;
    } else {
        // MediaControl and PlanGrid come here; a caption in their row would be dropped without
        // notice.
        return new Widget(&parent);
    }
}

// The name a screen reader says: the caption as the user reads it, or the row's role.
QString accessibleNameOf(const ControlRow& row) {
    // The role wins over the caption. A row with neither would leave its control without a name to
    // read out, so Lista, which has no caption, needs its role.
    if (row.role) return text(row.role);
    // Borrar To&das becomes Borrar Todas, and the trailing space of the Duracion caption goes.
    return text(row.caption).remove(QLatin1Char('&')).trimmed();
}

}  // namespace

std::span<const ControlRow> mainControlTable() {
    return ControlTable;
}

std::span<const PictureRow> mainPictureTable() {
    return PictureTable;
}

void buildControls(QWidget& window, std::span<const ControlRow> table, MainControls& controls) {
    for (const ControlRow& row : table) {
        QWidget& parent = parentOf(window, controls, row.frame, row.name);
        // visit calls the lambda with the exact member type the slot holds, and Widget is derived
        // from it: for &C::Salir, controls.Salir is a QPushButton*&, and stripping the reference
        // and the pointer leaves QPushButton.
        std::visit(
            [&](auto member) {
                using Widget =
                    std::remove_pointer_t<std::remove_reference_t<decltype(controls.*member)>>;
                // Catches two rows with the same member, and a second run over the same
                // MainControls. Otherwise the first widget would stay on the window with no
                // pointer leading to it.
                if (controls.*member != nullptr) qFatal("Control %s is made twice", row.name);
                Widget* widget = make<Widget>(row, parent);
                widget->setObjectName(QString::fromUtf8(row.name));
                widget->setAccessibleName(accessibleNameOf(row));
                // A label with a role shows a value: once it shows one, that is its
                // name (see LabelControl), and the role stays as its description.
                if (std::is_same_v<Widget, QLabel> && row.role)
                    widget->setAccessibleDescription(text(row.role));
                place(*widget, row.twips);
                if constexpr (std::is_base_of_v<QAbstractButton, Widget>) {
                    // Radio buttons under one parent exclude each other, so each frame is a group
                    // of its own: selecting Option2 in Duracion leaves Option5 in Silencio alone.
                    if (row.start & Selected) widget->setChecked(true);
                }
                if (row.start & Disabled) widget->setEnabled(false);
                // A control hidden by its own flag stays hidden when its parent is shown, as Text1
                // does in Frame1. The controls in Frame5 carry no flag and appear together with
                // the frame.
                if (row.start & Hidden) widget->setVisible(false);
                controls.*member = widget;
            },
            row.slot);
    }
}

void buildPictures(QWidget& window, std::span<const PictureRow> table, MainControls& controls) {
    for (const PictureRow& row : table) {
        const QString name = QStringLiteral("Picture%1").arg(row.number);
        // The slot is a reference, so filling it below fills the array. A number above 32 makes at
        // throw, and so does a negative one, which the cast turns into a huge index. Picture[0]
        // stays null.
        PictureWidget*& slot = controls.Picture.at(static_cast<std::size_t>(row.number));
        if (slot != nullptr) qFatal("Control %s is made twice", qPrintable(name));
        // The temporary byte array lives until the whole expression ends, so the name pointer
        // holds while parentOf runs, and must not be kept after it.
        auto* widget =
            new PictureWidget(&parentOf(window, controls, row.frame, name.toUtf8().constData()));
        widget->setObjectName(name);
        widget->setAccessibleName(text(row.role));
        place(*widget, row.twips);
        // A null image arrives as an empty name, which leaves the box without a picture at the
        // start.
        widget->showPicture(text(row.image));
        // Hiding does not drop the picture: box 31 is hidden, yet MainWindow::Form_Load takes the
        // grid's picture from it.
        if (row.start & Hidden) widget->setVisible(false);
        slot = widget;
    }
}

}  // namespace windows
