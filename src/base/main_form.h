#pragma once
// Every control of the main window that a handler reads or writes, by its name on the
// form. The main window fills this with its widgets; handlers get it by reference.

#include <array>

#include "base/controls.h"

namespace forms {

struct MainForm {
    Window* window = nullptr;

    // Song list and its buttons.
    ListBox* Lista = nullptr;
    Captioned* Añadir = nullptr;
    Captioned* Borrar = nullptr;
    Captioned* B_todas = nullptr;
    Captioned* Recortar = nullptr;
    Captioned* Salir = nullptr;

    // Tape length.
    OptionButton* Option1 = nullptr;
    OptionButton* Option2 = nullptr;
    OptionButton* Option3 = nullptr;
    OptionButton* Option4 = nullptr;
    TextBox* Minutos = nullptr;

    // Silence between songs and the calculation.
    OptionButton* Option5 = nullptr;
    OptionButton* Option6 = nullptr;
    TextBox* Segundo = nullptr;
    CheckBox* Check1 = nullptr;
    TextBox* Text1 = nullptr;
    Captioned* Go = nullptr;
    Captioned* Terminar = nullptr;

    // Summary and status labels.
    Captioned* Label2 = nullptr;
    Captioned* Label5 = nullptr;
    Captioned* Label7 = nullptr;
    Captioned* Label8 = nullptr;
    Captioned* Label9 = nullptr;

    // Trimming frame.
    Captioned* Frame5 = nullptr;
    TextBox* Text2 = nullptr;
    OptionButton* Principio = nullptr;
    OptionButton* Final = nullptr;
    Captioned* Label12 = nullptr;
    Captioned* Label13 = nullptr;
    Captioned* Label14 = nullptr;
    Captioned* Label15 = nullptr;
    Captioned* Aceptar = nullptr;
    Captioned* Cancerlar = nullptr;

    // The media control as a whole (its Enabled), the plan grid and the timers.
    Control* Cd = nullptr;
    Grid* Enseña = nullptr;
    Timer* Timer1 = nullptr;
    Timer* Timer2 = nullptr;

    // Picture boxes by number: Picture(1) .. Picture(32).
    std::array<PictureBox*, 33> pictures{};
    PictureBox& Picture(int number) const { return *pictures.at(static_cast<std::size_t>(number)); }
};

}  // namespace forms
