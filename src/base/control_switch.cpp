#include "base/control_switch.h"

namespace forms {

namespace {
void swap(Control& control) {
    control.setEnabled(!control.enabled());
}
}  // namespace

void AlternaControles(MainForm& form, std::int16_t Parcial) {
    swap(*form.Go);
    swap(*form.Borrar);
    swap(*form.B_todas);
    swap(*form.Añadir);
    swap(*form.Recortar);
    swap(*form.Option1);
    swap(*form.Option2);
    swap(*form.Option3);
    swap(*form.Option4);
    swap(*form.Option5);
    swap(*form.Option6);
    swap(*form.Check1);
    swap(*form.Text1);
    if (form.Option4->value()) swap(*form.Minutos);
    if (form.Option6->value()) swap(*form.Segundo);
    if (Parcial != 1) {
        swap(*form.Cd);
        swap(*form.Lista);
        swap(*form.Salir);
    }
}

}  // namespace forms
