// The drive window: the changer's discs, the one in the drive, and putting discs in and
// taking them out, also while the main window shows a prompt.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "doubles/cdaudio_support.h"
#include "doubles/scripted_message_boxes.h"
#include "doubles/scripted_place_chooser.h"
#include "windows/drive_window.h"

namespace {

using namespace cdaudio;

class DriveWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.device->setCommand(Command::Open);
        rig.changer->takeOut();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    template <typename T>
    T* find(const char* name) {
        T* widget = window.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void select(int row) {
        auto* list = find<QTreeWidget>("Discos");
        list->setCurrentItem(list->topLevelItem(row));
    }

    cdaudio_test::DeviceRig rig;
    windows::DriveWindow window{*rig.changer};
    QPushButton* insert = find<QPushButton>("Introducir");
    QPushButton* takeOut = find<QPushButton>("Sacar");
    QLabel* inDrive = find<QLabel>("EnLaUnidad");
};

TEST_F(DriveWindowTest, ListsEveryDiscWithItsTracksAndTime) {
    EXPECT_EQ(window.windowTitle(), "Unidad de CD");
    auto* list = find<QTreeWidget>("Discos");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The sample disc's last track (300 sectors) is data: counted apart, and out of the
    // time, which is its songs'. 15449 + 1000 + 751 sectors are 229.3 s; 9000 + 12345
    // sectors are 284.6 s.
    const QStringList first{"Disco de prueba", "3 + 1 pista de datos", "3:49"};
    const QStringList second{"Otro disco", "2", "4:44"};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list->topLevelItem(0)->text(column), first[column]);
        EXPECT_EQ(list->topLevelItem(1)->text(column), second[column]);
    }
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (child->parentWidget() != &window) continue;  // the list's own parts
        EXPECT_FALSE(child->objectName().isEmpty()) << child->metaObject()->className();
        EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
    }
}

TEST_F(DriveWindowTest, InsertingAndTakingOutChangeWhatTheDeviceReads) {
    EXPECT_EQ(inDrive->text(), "ninguno");
    EXPECT_FALSE(takeOut->isEnabled());
    select(1);
    ASSERT_TRUE(insert->isEnabled());
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(rig.device->tracks(), 2);
    EXPECT_EQ(inDrive->text(), "Otro disco");
    EXPECT_FALSE(insert->isEnabled()) << "that disc is in the drive already";
    EXPECT_TRUE(find<QTreeWidget>("Discos")->topLevelItem(1)->font(0).bold());

    select(0);
    QTest::mouseClick(insert, Qt::LeftButton);
    EXPECT_EQ(rig.device->tracks(), 4);
    EXPECT_FALSE(find<QTreeWidget>("Discos")->topLevelItem(1)->font(0).bold());

    QTest::mouseClick(takeOut, Qt::LeftButton);
    EXPECT_EQ(rig.device->tracks(), 0);
    EXPECT_EQ(inDrive->text(), "ninguno");
    EXPECT_FALSE(takeOut->isEnabled());
}

TEST_F(DriveWindowTest, FollowsAnEjectOfTheDevice) {
    rig.changer->insert(0);
    EXPECT_EQ(inDrive->text(), "Disco de prueba");
    rig.device->setCommand(Command::Eject);
    EXPECT_EQ(inDrive->text(), "ninguno");
}

TEST_F(DriveWindowTest, StaysUsableWhileTheMainWindowShowsAPrompt) {
    QWidget mainWindow;
    mainWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
    QMessageBox prompt(QMessageBox::Warning, "Error",
                       "Introduce el Cd Nº 2 y despues pulsa Aceptar.", QMessageBox::Ok,
                       &mainWindow);
    prompt.setWindowModality(Qt::WindowModal);
    prompt.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&prompt));
    select(1);
    // A click through the window system, where modality blocks what it covers.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      insert->mapTo(&window, insert->rect().center()));
    EXPECT_EQ(rig.device->tracks(), 2);
    prompt.close();
}

}  // namespace

namespace {

// "Añadir discos…" and "Quitar": discs come through the chooser and the changer, what
// cannot be opened is told in one box, and a disc with songs in the list stays.
class DriveWindowDiscs : public DriveWindowTest {
  protected:
    void SetUp() override {
        DriveWindowTest::SetUp();
        rig.changer->setOpener([](const QString& path, QStringList* refusals) {
            std::vector<OpenedDisc> discs;
            if (path.endsWith(QLatin1String("/bueno")))
                discs.push_back({path, cdaudio_test::otherDisc()});
            else
                *refusals << QStringLiteral("La carpeta «%1» está vacía.").arg(path);
            return discs;
        });
        window.setChooser(chooser);
        window.setBoxes(boxes);
    }

    doubles::ScriptedPlaceChooser chooser;
    doubles::ScriptedMessageBoxes boxes;
    QPushButton* add = find<QPushButton>("AñadirDiscos");
    QPushButton* remove = find<QPushButton>("Quitar");
};

TEST_F(DriveWindowDiscs, AddsWhatTheChooserGivesAndTellsWhatItCouldNot) {
    EXPECT_EQ(add->text(), QStringLiteral("&Añadir discos…"));
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);  // cancelled
    EXPECT_EQ(rig.changer->count(), 2);
    EXPECT_TRUE(boxes.shown.empty());

    chooser.answer({QStringLiteral("/discos/bueno"), QStringLiteral("/discos/vacio")});
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(chooser.titles.size(), 2);
    EXPECT_EQ(chooser.titles.last(), QStringLiteral("Añadir discos"));
    EXPECT_TRUE(chooser.filters.last().contains(QStringLiteral("*.cue")));
    EXPECT_TRUE(chooser.filters.last().contains(QStringLiteral("*.m3u")));
    auto* list = find<QTreeWidget>("Discos");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->currentItem(), list->topLevelItem(2)) << "the disc added is the one chosen";
    EXPECT_EQ(inDrive->text(), QStringLiteral("Otro disco")) << "into the empty drive";
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("La carpeta «/discos/vacio» está vacía.")});

    // The same place again is the same disc.
    chooser.answer({QStringLiteral("/discos/bueno")});
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 3);
}

TEST_F(DriveWindowDiscs, QuitaOnlyADiscNoSongIsOf) {
    const std::int32_t sample = rig.changer->fingerprint(0);
    window.setInUse([sample](std::int32_t fingerprint) { return fingerprint == sample; });
    select(0);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(remove->toolTip().contains(QStringLiteral("bórralas"))) << "says why";
    select(1);
    ASSERT_TRUE(remove->isEnabled());
    QTest::mouseClick(insert, Qt::LeftButton);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(rig.changer->count(), 1);
    EXPECT_EQ(find<QTreeWidget>("Discos")->topLevelItemCount(), 1);
    EXPECT_EQ(inDrive->text(), QStringLiteral("ninguno")) << "out of the drive first";
    EXPECT_EQ(rig.device->tracks(), 0);
}

TEST_F(DriveWindowDiscs, OffersAddingWithTheButtonInFocus) {
    window.offerAdding();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.focusWidget(), add);
}

}  // namespace
