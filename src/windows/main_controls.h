#pragma once
// The main window's controls, each by its kind and name, and the tables they are made
// from: one row per control with its frame, its place in twips and its start state, as
// the form was drawn. Rows refer to their control and frame by member, so a misspelt
// name does not build.

#include <QRect>
#include <array>
#include <span>
#include <variant>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

namespace windows {

class MediaControl;
class PictureWidget;
class PlanGrid;

struct MainControls {
    QGroupBox* Duracion = nullptr;
    QGroupBox* Silencio = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Total = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;

    QPushButton* Añadir = nullptr;
    QPushButton* Salir = nullptr;
    QPushButton* Borrar = nullptr;
    QPushButton* B_todas = nullptr;
    QPushButton* Recortar = nullptr;
    QPushButton* Go = nullptr;
    QPushButton* Terminar = nullptr;
    QPushButton* Aceptar = nullptr;
    QPushButton* Cancerlar = nullptr;

    QListWidget* Lista = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option6 = nullptr;
    QRadioButton* Principio = nullptr;
    QRadioButton* Final = nullptr;
    QLineEdit* Minutos = nullptr;
    QLineEdit* Segundo = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QCheckBox* Check1 = nullptr;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;

    MediaControl* Cd = nullptr;
    PlanGrid* Enseña = nullptr;

    // Picture[1] .. Picture[32], by the number in their name.
    std::array<PictureWidget*, 33> Picture{};
};

template <typename Widget>
using MemberOf = Widget* MainControls::*;

// How a control differs from enabled, visible and not selected when the window is made.
enum StartState : unsigned { Plain = 0, Disabled = 1, Hidden = 2, Selected = 4 };

struct ControlRow {
    // The member decides the kind of control that is made.
    using Slot = std::variant<MemberOf<QGroupBox>, MemberOf<QPushButton>, MemberOf<QListWidget>,
                              MemberOf<QRadioButton>, MemberOf<QLineEdit>, MemberOf<QCheckBox>,
                              MemberOf<QLabel>, MemberOf<MediaControl>, MemberOf<PlanGrid>>;
    Slot slot;
    const char* name;
    const char* caption;        // nullptr: the control has none
    MemberOf<QGroupBox> frame;  // nullptr: on the window itself
    QRect twips;
    unsigned start = Plain;
    int maxLength = 0;  // of text boxes
    // The accessible name, where the caption is none; of a label, which shows a value
    // and is named by it once it shows one, also the accessible description.
    const char* role = nullptr;
};

struct PictureRow {
    int number;
    const char* role;
    const char* image;  // nullptr: the box starts empty
    MemberOf<QGroupBox> frame;
    QRect twips;
    unsigned start = Plain;
};

// The main window's controls in the order they are made: a later one lies over an
// earlier one where they overlap, and a frame comes before what it holds.
std::span<const ControlRow> mainControlTable();
std::span<const PictureRow> mainPictureTable();

// Makes every row's control on `window` and keeps it in its member. A row in a frame
// that no earlier row has made, or a member made twice, stops the program with the
// row's name.
void buildControls(QWidget& window, std::span<const ControlRow> table, MainControls& controls);
void buildPictures(QWidget& window, std::span<const PictureRow> table, MainControls& controls);

}  // namespace windows
