// The start-up window: its pictures and texts, and the hand-over to the main window on
// its ticks, driven by hand instead of by its 500 ms timer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "base/scrambled_texts.h"
#include "doubles/fake_cd_device.h"
#include "doubles/scripted_message_boxes.h"
#include "doubles/virtual_time.h"
#include "windows/picture_box.h"
#include "windows/startup.h"
#include "windows/startup_window.h"

namespace {

struct StartupHarness {
    doubles::FakeCdDevice cd;
    doubles::ScriptedMessageBoxes boxes;
    doubles::VirtualTimeOfDay clock;
    doubles::CountingYielder yielder;
    windows::Startup startup{windows::MainWindowServices{cd, boxes, clock, yielder}};
    int loaded = 0;
    int shown = 0;
    bool hiddenWhenLoaded = false;
    bool timerRanAtLoad = false;

    StartupHarness() {
        QObject::connect(&startup, &windows::Startup::mainWindowLoaded,
                         [this](windows::MainWindow& main) {
                             ++loaded;
                             hiddenWhenLoaded = main.isHidden();
                         });
        QObject::connect(&startup, &windows::Startup::mainWindowShown,
                         [this](windows::MainWindow&) { ++shown; });
        startup.begin();
        timerRanAtLoad = window().timer1().isActive();
        // The ticks come from the test alone.
        window().timer1().stop();
    }

    windows::StartupWindow& window() { return *startup.startupWindow(); }
    void tick() { window().Timer1_Timer(); }
    template <typename T>
    T& control(const char* name) {
        T* found = window().findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
};

TEST(StartupWindow, ShowsItsPicturesAndTextsWithoutACaption) {
    StartupHarness h;
    windows::StartupWindow& w = h.window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowTitle().isEmpty());
    EXPECT_EQ(w.size(), QSize(376, 390));
    EXPECT_EQ(w.timer1().interval(), 500);
    EXPECT_EQ(w.contador(), 0);
    EXPECT_EQ(h.control<windows::PictureWidget>("Picture1").pictureName(),
              QStringLiteral("startup"));
    EXPECT_EQ(h.control<windows::PictureWidget>("Picture2").pictureName(),
              QStringLiteral("banner"));
    EXPECT_EQ(h.control<windows::PictureWidget>("Picture2").parentWidget()->objectName(),
              QStringLiteral("Frame1"));
    EXPECT_EQ(h.control<QGroupBox>("Frame1").title(), QStringLiteral(" Caracteristicas "));
    EXPECT_EQ(h.control<QGroupBox>("Frame2").title(), QStringLiteral("Atención "));
    EXPECT_EQ(h.control<QLabel>("Label1").parentWidget()->objectName(), QStringLiteral("Frame2"));
    EXPECT_EQ(h.control<QWidget>("Label2").geometry(), QRect(248, 48, 109, 16));

    struct Text {
        const char* label;
        int number;
        int length;
    };
    for (const Text t : {Text{"Label3", 3, 33}, Text{"Label4", 4, 47}, Text{"Label5", 5, 31},
                         Text{"Label1", 1, 175}, Text{"Label2", 2, 21}}) {
        SCOPED_TRACE(t.label);
        const QLabel& label = h.control<QLabel>(t.label);
        EXPECT_EQ(label.text().size(), t.length);
        EXPECT_EQ(label.text(), forms::startupText(t.number));
        // Nothing is cut off: one line fits its width, the notice wraps within its height.
        const QFontMetrics metrics(label.font());
        if (label.wordWrap()) {
            const QRect needed = metrics.boundingRect(QRect(0, 0, label.width(), 10000),
                                                      Qt::TextWordWrap, label.text());
            EXPECT_LE(needed.height(), label.height());
        } else {
            EXPECT_LE(metrics.horizontalAdvance(label.text()), label.width());
            EXPECT_LE(metrics.height(), label.height());
        }
    }

    const QLabel& notice = h.control<QLabel>("Label2");
    EXPECT_EQ(notice.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(notice.font().underline());
    EXPECT_DOUBLE_EQ(notice.font().pointSizeF(), 9.75);
    EXPECT_TRUE(notice.alignment() & Qt::AlignHCenter);

    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    w.grab().save(dir + QStringLiteral("/startup_window.png"));
}

TEST(StartupWindow, LoadsTheMainWindowOnTheFirstTickAndHandsOverOnTheFourth) {
    StartupHarness h;
    EXPECT_EQ(h.startup.mainWindow(), nullptr);

    h.tick();
    ASSERT_NE(h.startup.mainWindow(), nullptr);
    EXPECT_EQ(h.loaded, 1);
    EXPECT_TRUE(h.hiddenWhenLoaded);
    EXPECT_TRUE(h.startup.mainWindow()->isHidden());
    EXPECT_EQ(h.cd.commands, std::vector{cdaudio::Command::Open});  // its load has run
    windows::MainWindow* main = h.startup.mainWindow();

    h.tick();
    h.tick();
    EXPECT_EQ(h.window().contador(), 3);
    EXPECT_EQ(h.startup.mainWindow(), main);
    EXPECT_EQ(h.loaded, 1);
    EXPECT_EQ(h.shown, 0);
    EXPECT_TRUE(main->isHidden());
    EXPECT_TRUE(h.window().isVisible());

    QPointer<windows::StartupWindow> inicio = &h.window();
    h.tick();
    EXPECT_FALSE(inicio->isVisible());
    EXPECT_FALSE(inicio->timer1().isActive());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(h.shown, 1);
    EXPECT_EQ(h.loaded, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inicio.isNull());
    EXPECT_EQ(h.startup.startupWindow(), nullptr);
}

TEST(StartupWindow, ItsTimerDrivesTheTicks) {
    StartupHarness h;
    EXPECT_TRUE(h.timerRanAtLoad);
    QTimer& timer = h.window().timer1();
    QMetaObject::invokeMethod(&timer, "timeout");
    EXPECT_EQ(h.window().contador(), 1);
    EXPECT_EQ(h.loaded, 1);
}

}  // namespace

// A person who started the program from a menu sees no standard error: what the program
// lacks is told once in the main window, after it is on the screen.
TEST(StartupWindow, TellsWhatIsMissingOnceTheMainWindowIsShown) {
    StartupHarness h;
    const QStringList notices{QStringLiteral("No se encuentra ninguna unidad de CD."),
                              QStringLiteral("No hay salida de sonido.")};
    h.startup.setNotices(notices);
    std::vector<bool> mainShownAtBox;
    h.boxes.everyBox([&](const doubles::ShownBox&) {
        mainShownAtBox.push_back(h.startup.mainWindow()->isVisible());
    });
    for (int i = 0; i < 4; ++i) h.tick();
    EXPECT_TRUE(h.boxes.shown.empty()) << "not inside the start-up window's tick";

    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(h.boxes.shown.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(h.boxes.shown[i],
                  (doubles::ShownBox{notices[static_cast<qsizetype>(i)], forms::Style::Exclamation,
                                     QStringLiteral("Aviso")}));
    }
    EXPECT_EQ(mainShownAtBox, (std::vector<bool>{true, true}));

    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(h.boxes.shown.size(), 2U) << "told once";
}

TEST(StartupWindow, NothingMissingNoBox) {
    StartupHarness h;
    for (int i = 0; i < 4; ++i) h.tick();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(h.boxes.shown.empty());
}
