// The choice of sound input in the drive window ("Entrada de sonido:"), below the output:
// the inputs by their description, the default first, a monitor of an output among them,
// a choice reported once made, and no change during a recording.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "backends/sound_input.h"
#include "backends/sound_output.h"
#include "doubles/cdaudio_support.h"
#include "support/main_window_harness.h"
#include "windows/drive_window.h"

namespace {

QList<cdaudio::SoundInput> inputs() {
    return {
        {"alsa_input.usb-Behringer_UCA202-00.analog-stereo", "UCA202 USB Audio Estéreo analógico"},
        {"alsa_output.pci-0000_00_1f.3.analog-stereo.monitor",
         "Monitor of Audio interno Estéreo analógico"}};
}

QStringList entries(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
}

TEST(DriveWindowInput, ListsTheInputsBelowTheOutputAndWaitsWhileARecordingRuns) {
    cdaudio_test::DeviceRig rig;
    windows::DriveWindow window{*rig.changer};
    auto& input = *window.findChild<QComboBox*>(QStringLiteral("EntradaDeSonido"));
    auto& output = *window.findChild<QComboBox*>(QStringLiteral("SalidaDeSonido"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(input.isVisible()) << "no choice until there are inputs to choose from";

    window.setOutputs(
        {{"alsa_output.pci-0000_00_1f.3.analog-stereo", "Audio interno Estéreo analógico"}}, {});
    window.setInputs(inputs(), inputs().at(1));
    EXPECT_EQ(entries(input), (QStringList{"Predeterminada (UCA202 USB Audio Estéreo analógico)",
                                           "UCA202 USB Audio Estéreo analógico",
                                           "Monitor of Audio interno Estéreo analógico"}));
    EXPECT_EQ(window.chosenInput(), "alsa_output.pci-0000_00_1f.3.analog-stereo.monitor");
    auto* caption = window.findChild<QLabel*>(QStringLiteral("EntradaDeSonidoTitulo"));
    EXPECT_EQ(caption->text(), "&Entrada de sonido:");
    EXPECT_EQ(caption->buddy(), &input);
    EXPECT_TRUE(window.rect().contains(input.geometry()));
    EXPECT_GT(input.geometry().top(), output.geometry().bottom()) << "below the output";
    EXPECT_EQ(input.geometry().left(), output.geometry().left()) << "the captions as wide";
    EXPECT_GE(input.width(), input.sizeHint().width());
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    window.grab().save(dir + QStringLiteral("/drive_window_input.png"));

    // Unplugged, it stays chosen; a choice of the user's is reported, the program's not.
    window.setInputs(inputs().mid(0, 1), inputs().at(1));
    EXPECT_EQ(input.itemText(input.currentIndex()),
              "Monitor of Audio interno Estéreo analógico (desconectada)");
    QSignalSpy chosen(&window, &windows::DriveWindow::inputChosen);
    window.setInputs(inputs(), {});
    EXPECT_EQ(window.chosenInput(), QByteArray());
    input.setCurrentIndex(1);
    emit input.activated(1);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toByteArray(), inputs().at(0).id);
    EXPECT_EQ(chosen.at(0).at(1).toString(), inputs().at(0).description);

    support::MainWindowHarness main;
    windows::wireDriveWindow(window, *main.window);
    main.form().Timer1->setEnabled(true);
    EXPECT_FALSE(input.isEnabled());
    EXPECT_FALSE(input.toolTip().isEmpty()) << "says why";
    main.form().Timer1->setEnabled(false);
    EXPECT_TRUE(input.isEnabled());
}

}  // namespace
