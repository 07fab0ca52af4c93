#pragma once
// The real main window over test doubles: a fake drive, scripted message boxes, a
// virtual clock and a counting yield.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <memory>

#include "catalogue/track_import.h"
#include "doubles/fake_cd_device.h"
#include "doubles/scripted_message_boxes.h"
#include "doubles/virtual_time.h"
#include "support/find_widget.h"
#include "support/qt_printers.h"
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace support {

struct MainWindowHarness {
    doubles::FakeCdDevice cd;
    doubles::ScriptedMessageBoxes boxes;
    doubles::VirtualTimeOfDay clock;
    doubles::CountingYielder yielder;
    std::unique_ptr<windows::MainWindow> window;

    MainWindowHarness() {
        window = std::make_unique<windows::MainWindow>(
            windows::MainWindowServices{cd, boxes, clock, yielder});
    }

    // A widget found as the user finds it, by its name on the form; the typed
    // controls() say the same without a name.
    template <typename T>
    T& widget(const char* name) {
        return support::child<T>(*window, name);
    }
    const windows::MainControls& controls() const { return window->controls(); }

    forms::MainForm& form() { return window->form(); }
    catalogue::ProgramState& state() { return window->state(); }

    void show() {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
        (void)QTest::qWaitForWindowActive(window.get());
        QCoreApplication::processEvents();
    }

    // Runs what the event queue holds now (queued focus handlers, Done).
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    // Puts a disc in the drive and adds its tracks, as "&Añadir Canciones del CD" does.
    void importDisc(const doubles::FakeDisc& disc) {
        cd.insert(disc);
        window->subsystems().import->Añadir_Click();
    }

    // Saves a picture of the window into the build tree, for people to look at.
    QString screenshot(const QString& name) {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        window->grab().save(path);
        return path;
    }
};

}  // namespace support
