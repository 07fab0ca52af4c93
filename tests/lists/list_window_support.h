#pragma once
// A main window whose lists live in a folder of the test's own, with the user's list
// of these tests and a whole recording of it.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "doubles/scripted_chooser.h"
#include "doubles/scripted_file_dialogs.h"
#include "lists/list_capture.h"
#include "lists/list_keeper.h"
#include "recording/recording_sequencer.h"
#include "support/main_window_harness.h"
#include "windows/plan_grid.h"

namespace support {

inline const std::vector<doubles::FakeDisc> Discs = {
    doubles::FakeDisc::fromSeconds({610, 455, 380, 722}),
    doubles::FakeDisc::fromSeconds({540, 300, 815})};

// A window whose lists live in a folder of the test's own.
struct ListWindow : MainWindowHarness {
    explicit ListWindow(const QString& folder) {
        keeper().setFolder(folder);
        keeper().setDialogs(dialogs);
        keeper().setChooser(chooser);
    }
    lists::ListKeeper& keeper() { return *window->subsystems().lists; }
    lists::SavedList captured() { return lists::captureList(window->context()); }
    QStringList lines() {
        QStringList all;
        for (int i = 0; i < form().Lista->listCount(); ++i) all << form().Lista->line(i);
        return all;
    }
    QStringList summary() {
        return {form().Label2->caption(), form().Label5->caption(), form().Label9->caption()};
    }
    QStringList gridTexts() {
        QStringList all;
        for (int r = 0; r < grid().rowCount(); ++r)
            for (int col = 0; col < grid().columnCount(); ++col) all << grid().item(r, col)->text();
        return all;
    }
    windows::PlanGrid& grid() { return window->grid(); }

    // The user's list: two discs, one song deleted, one trimmed, a 90-minute tape, a
    // silence of 4 s, a limit of 20 s, and a calculated plan.
    void makeList() {
        for (const doubles::FakeDisc& disc : Discs) {
            cd.insert(disc);
            widget<QPushButton>("Añadir").click();
        }
        auto& lista = widget<QListWidget>("Lista");
        lista.setCurrentRow(2);
        widget<QPushButton>("Borrar").click();
        lista.setCurrentRow(0);
        lista.item(0)->setSelected(true);
        widget<QPushButton>("Recortar").click();
        widget<QLineEdit>("Text2").setText(QStringLiteral("12"));
        boxes.answer(forms::Answer::Yes);
        widget<QPushButton>("Aceptar").click();
        widget<QRadioButton>("Option3").click();
        widget<QRadioButton>("Option6").click();
        form().Segundo->setEnabled(true);
        widget<QLineEdit>("Segundo").setText(QStringLiteral("4"));
        widget<QCheckBox>("Check1").click();
        widget<QLineEdit>("Text1").setText(QStringLiteral("20"));
        widget<QPushButton>("Go").click();
        settle();
    }

    // A whole recording: every prompt is answered by putting in the disc of the song the
    // plan is at, as the user would.
    void recordAll() {
        boxes.everyBox([this](const doubles::ShownBox&) {
            const catalogue::ProgramState& s = state();
            const int at = s.CancionActual == 0 ? 1 : s.CancionActual;
            if (at > s.NumCanciones) return;  // the recording's end
            cd.insert(Discs.at(static_cast<std::size_t>(s.Canciones(s.Orden(at)).NumCd - 1)));
        });
        cd.takeOut();
        cd.press(cdaudio::Button::Play);
        settle();
        for (int i = 0; i < 20 && state().EnMarcha; ++i) {
            cd.finishPlay();
            settle();
            // The silence between two songs ends at once.
            if (form().Timer2->enabled()) {
                window->subsystems().sequencer->Timer2_Timer();
                settle();
            }
        }
        boxes.everyBox({});
    }

    doubles::ScriptedFileDialogs dialogs;
    doubles::ScriptedChooser chooser;
};

}  // namespace support
