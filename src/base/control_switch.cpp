#include "base/control_switch.h"

namespace forms {

namespace {
void toggleEnabled(Control& control) {
    control.setEnabled(!control.enabled());
}
}  // namespace

void AlternaControles(MainForm& form, BusyMode Parcial) {
    toggleEnabled(*form.Go);
    toggleEnabled(*form.Borrar);
    toggleEnabled(*form.B_todas);
    toggleEnabled(*form.Añadir);
    toggleEnabled(*form.Recortar);
    toggleEnabled(*form.Option1);
    toggleEnabled(*form.Option2);
    toggleEnabled(*form.Option3);
    toggleEnabled(*form.Option4);
    toggleEnabled(*form.Option5);
    toggleEnabled(*form.Option6);
    toggleEnabled(*form.Check1);
    toggleEnabled(*form.Text1);
    if (form.Option4->value()) toggleEnabled(*form.Minutos);
    if (form.Option6->value()) toggleEnabled(*form.Segundo);
    if (Parcial != BusyMode::Recording) {
        toggleEnabled(*form.Cd);
        toggleEnabled(*form.Lista);
        toggleEnabled(*form.Salir);
    }
}

}  // namespace forms
