// Level matching from the plan grid: its menu items, the analysis and the box that ends
// it, the figures in the cells' tips, "Igualar volumen" kept with the list, and the
// reference tone's box; none of it while a recording runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "cdaudio/disc_changer.h"
#include "doubles/capture_player.h"
#include "doubles/tone_disc.h"
#include "levels/level_cache.h"
#include "lists/list_capture.h"
#include "lists/list_format.h"
#include "support/main_window_harness.h"
#include "windows/level_meter.h"
#include "windows/levels_ui.h"
#include "windows/picture_box.h"
#include "windows/plan_grid.h"
#include "windows/qt_seams.h"

namespace {

using doubles::FakeDisc;
using doubles::ToneDisc;
using doubles::ToneTrack;
using support::MainWindowHarness;

// Two discs whose songs lie about 10 LU apart, in the drive's changer as loose discs;
// the list holds both, imported through the fake drive with the same tables (of
// different total lengths: the disc check knows a disc by that).
class LevelsTest : public ::testing::Test {
  protected:
    LevelsTest() {
        auto loud =
            std::make_unique<ToneDisc>(std::vector<ToneTrack>{{75 * 6, -12.0}, {75 * 5, -14.0}});
        auto quiet =
            std::make_unique<ToneDisc>(std::vector<ToneTrack>{{75 * 4, -22.0}, {75 * 8, -24.0}});
        loudDisc = loud.get();
        quietDisc = quiet.get();
        changer.add(std::move(loud));
        changer.add(std::move(quiet));
        h.importDisc(FakeDisc::fromSeconds({6, 5}));
        h.importDisc(FakeDisc::fromSeconds({4, 8}));
        windows::LevelsUi& ui = levelsUi();
        ui.changer = [this] { return &changer; };
        ui.cache = std::make_unique<levels::LevelCache>(dir.filePath(QStringLiteral("volumen")));
        ui.player = [this] { return &tonePlayer; };
        h.show();
        // The box that ends an analysis waits for the user: noted, acted on, accepted.
        answerBox.setInterval(5);
        QObject::connect(&answerBox, &QTimer::timeout, [this] {
            auto* box = qobject_cast<windows::LevelsBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            if (onLevelsBox) onLevelsBox(*box);
            levelBoxes.push_back(box->text());
            QTest::mouseClick(&box->acceptButton(), Qt::LeftButton);
        });
        answerBox.start();
    }

    windows::LevelsUi& levelsUi() { return *h.window->subsystems().levels; }

    void calculate() {
        QTest::mouseClick(&h.widget<QPushButton>("Go"), Qt::LeftButton);
        MainWindowHarness::settle();
        ASSERT_TRUE(h.window->grid().isVisible());
    }

    // The grid's context menu as it opens: each entry's text, whether it can be chosen
    // and whether it is ticked.
    std::vector<QString> contextMenu(const QString& screenshot = {}) {
        std::vector<QString> entries;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) continue;
                entries.push_back(a->text() +
                                  (a->isEnabled() ? QString() : QStringLiteral(" (off)")) +
                                  (a->isChecked() ? QStringLiteral(" [x]") : QString()));
            }
            if (!screenshot.isEmpty()) save(*menu, screenshot);
            menu->close();
        });
        emit h.window->grid().customContextMenuRequested(QPoint(20, 20));
        MainWindowHarness::settle();
        return entries;
    }

    QAction& action(const char* name) { return h.widget<QAction>(name); }

    static void save(QWidget& widget, const QString& name) {
        const QString folder =
            QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // The tip a cell shows as the pointer rests on it.
    QWidget* showTip(int row, int col) {
        windows::PlanGrid& grid = h.window->grid();
        const QPoint cell = grid.visualRect(grid.model()->index(row - 1, col - 1)).center();
        QHelpEvent help(QEvent::ToolTip, cell, grid.viewport()->mapToGlobal(cell));
        QCoreApplication::sendEvent(grid.viewport(), &help);
        MainWindowHarness::settle();
        QWidget* tip = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
        }
        return tip;
    }

    QTimer answerBox;
    std::function<void(windows::LevelsBox&)> onLevelsBox;
    std::vector<QString> levelBoxes;
    QTemporaryDir dir;
    cdaudio::DiscChanger changer;
    ToneDisc* loudDisc = nullptr;
    ToneDisc* quietDisc = nullptr;
    doubles::CapturePlayer tonePlayer;
    MainWindowHarness h;
};

TEST_F(LevelsTest, MenuHoldsTheItemsAndRefusesThemWhileRecording) {
    calculate();
    const std::vector<QString> free = {QStringLiteral("Imprimir carátula…"),
                                       QStringLiteral("Guardar carátula en PDF…"),
                                       QStringLiteral("Orden:"),
                                       QStringLiteral("Igualar volumen"),
                                       QStringLiteral("Analizar volumen…"),
                                       QStringLiteral("Tono de referencia…"),
                                       QStringLiteral("Comprobar la pletina…"),
                                       QStringLiteral("Guardar las caras como audio…")};
    EXPECT_EQ(contextMenu(QStringLiteral("levels-menu")), free);

    // What every busy mode of the window does, a recording's (paused or not) among them.
    h.form().Añadir->setEnabled(false);
    const std::vector<QString> recording = {QStringLiteral("Imprimir carátula…"),
                                            QStringLiteral("Guardar carátula en PDF…"),
                                            QStringLiteral("Orden: (off)"),
                                            QStringLiteral("Igualar volumen (off)"),
                                            QStringLiteral("Analizar volumen… (off)"),
                                            QStringLiteral("Tono de referencia… (off)"),
                                            QStringLiteral("Comprobar la pletina… (off)"),
                                            QStringLiteral("Guardar las caras como audio… (off)")};
    EXPECT_EQ(contextMenu(), recording);
    // Even if asked some other way, nothing is read and no tone sounds.
    action("AnalizarVolumen").trigger();
    action("TonoReferencia").trigger();
    action("ComprobarPletina").trigger();
    MainWindowHarness::settle();
    EXPECT_EQ(loudDisc->reads() + quietDisc->reads(), 0);
    EXPECT_EQ(tonePlayer.toneStarts(), 0);
    EXPECT_TRUE(h.boxes.shown.empty());
}

TEST_F(LevelsTest, AnalysisEndsWithTheTargetAndTheTipsShowTheFigures) {
    calculate();
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    EXPECT_TRUE(h.boxes.shown.empty());
    ASSERT_EQ(levelBoxes.size(), 1U);
    const QString box = levelBoxes[0];
    // Sines' true peaks lie on their loudness, so the target is the ceiling's -1 less the
    // meters' margin, and every song is raised; the quietest the most.
    EXPECT_TRUE(box.contains(QStringLiteral("Objetivo: -1,2 LUFS (predeterminado)")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Todas las canciones llegan al objetivo")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("El objetivo lo fija el pico de la canción Nº")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Mayor aumento: +22,8 dB"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Mayor reducción: 0,0 dB"))) << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("Ninguna canción tiene dentro un silencio de 3 s")))
        << box.toStdString();

    const windows::PlanGrid& grid = h.window->grid();
    QString tips;
    for (int row = 1; row < grid.rows(); ++row)
        for (int col = 1; col <= 2; ++col) tips += grid.cellTip(row, col) + QStringLiteral("|");
    EXPECT_TRUE(
        tips.contains(QStringLiteral("Volumen: -12,0 LUFS, pico real -12,0 dBTP\n"
                                     "Ganancia al igualar el volumen: +10,8 dB")))
        << tips.toStdString();
    EXPECT_TRUE(tips.contains(QStringLiteral("Volumen: -24,0 LUFS"))) << tips.toStdString();

    // Asked again, it reads nothing and says the same.
    const int reads = loudDisc->reads() + quietDisc->reads();
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    EXPECT_EQ(loudDisc->reads() + quietDisc->reads(), reads);
    ASSERT_EQ(levelBoxes.size(), 2U);
    EXPECT_EQ(levelBoxes[1], box);
    EXPECT_TRUE(h.boxes.shown.empty());
}

TEST_F(LevelsTest, AFailedAnalysisNamesTheSongAndLeavesNoFigures) {
    calculate();
    quietDisc->failAt(75 * 4 + 10);  // in its second track
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_TRUE(h.boxes.shown[0].text.contains(QStringLiteral("la canción Nº 02 del CD Nº 2")))
        << h.boxes.shown[0].text.toStdString();
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Error"));
    EXPECT_FALSE(levelsUi().known.find(h.state(), 1).has_value());
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("volumen"))).exists());
}

// Ticking "Igualar volumen" measures first; the list keeps the tick.
TEST_F(LevelsTest, MatchingIsTickedOnlyOnceMeasuredAndKeptWithTheList) {
    calculate();
    action("IgualarVolumen").trigger();
    MainWindowHarness::settle();
    EXPECT_TRUE(h.state().igualarVolumen);
    EXPECT_TRUE(action("IgualarVolumen").isChecked());
    EXPECT_TRUE(lists::captureList(h.window->context()).settings.igualarVolumen);
    EXPECT_NEAR(levelsUi().known.playGainDb(h.state(), 4), 22.8, 0.05);

    action("IgualarVolumen").trigger();
    EXPECT_FALSE(h.state().igualarVolumen);
    EXPECT_EQ(levelsUi().known.playGainDb(h.state(), 4), 0.0);

    // Without a disc to read, the tick does not stay.
    levelsUi().known = {};
    levelsUi().cache = std::make_unique<levels::LevelCache>(dir.filePath(QStringLiteral("otra")));
    quietDisc->failAt(0);
    action("IgualarVolumen").trigger();
    MainWindowHarness::settle();
    EXPECT_FALSE(h.state().igualarVolumen);
    EXPECT_FALSE(action("IgualarVolumen").isChecked());
}

// A list restored with matching on and nothing measured in memory: the first Play takes
// the figures from the cache, reading nothing, and each song plays with its gain; with
// nothing cached the recording goes without matching, and says so once.
TEST_F(LevelsTest, ARestoredListTakesItsGainsFromTheCacheBeforeTheFirstPlay) {
    calculate();
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    h.boxes.shown.clear();
    const int reads = loudDisc->reads() + quietDisc->reads();
    levelsUi().known = {};
    h.state().igualarVolumen = true;
    const catalogue::Cancion& first = h.state().Canciones(h.state().Orden(1));
    h.cd.insert(first.NumCd == 1 ? FakeDisc::fromSeconds({6, 5}) : FakeDisc::fromSeconds({4, 8}));

    h.cd.press(cdaudio::Button::Play);
    MainWindowHarness::settle();
    EXPECT_TRUE(h.boxes.shown.empty()) << h.boxes.shown[0].text.toStdString();
    EXPECT_EQ(loudDisc->reads() + quietDisc->reads(), reads) << "the discs were read";
    ASSERT_FALSE(h.cd.playGains.empty());
    const double gain = levelsUi().known.playGainDb(h.state(), h.state().Orden(1));
    EXPECT_GT(gain, 10.0);
    EXPECT_EQ(h.cd.playGains.back(), gain);

    h.cd.press(cdaudio::Button::Stop);
    MainWindowHarness::settle();
    levelsUi().known = {};
    levelsUi().cache = std::make_unique<levels::LevelCache>(dir.filePath(QStringLiteral("otra")));
    h.boxes.answer(forms::Answer::No);  // "Grabar sin igualar"
    h.cd.press(cdaudio::Button::Play);
    MainWindowHarness::settle();
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Aviso"));
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::MeasureOrRecord);
    EXPECT_TRUE(h.boxes.shown[0].text.contains(QStringLiteral("Falta medir el volumen")));
    EXPECT_EQ(h.cd.playGains.back(), 0.0);
    h.cd.finishPlay();
    MainWindowHarness::settle();
    EXPECT_EQ(h.boxes.shown.size(), 1U) << "told once";
    EXPECT_EQ(h.cd.playGains.back(), 0.0);
    EXPECT_EQ(loudDisc->reads() + quietDisc->reads(), reads);
}

// Songs to be matched and not measured, at Play: "Cancelar" starts nothing, "Medir
// ahora" measures them under the progress dialog and then records with their gains.
TEST_F(LevelsTest, AtPlayUnmeasuredSongsAreMeasuredNowOrTheRecordingWaits) {
    calculate();
    h.state().igualarVolumen = true;
    const catalogue::Cancion& first = h.state().Canciones(h.state().Orden(1));
    h.cd.insert(first.NumCd == 1 ? FakeDisc::fromSeconds({6, 5}) : FakeDisc::fromSeconds({4, 8}));
    const int reads = loudDisc->reads() + quietDisc->reads();

    h.boxes.answer(forms::Answer::Cancel);
    h.cd.press(cdaudio::Button::Play);
    MainWindowHarness::settle();
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::MeasureOrRecord);
    EXPECT_TRUE(h.cd.playGains.empty());
    EXPECT_FALSE(h.form().Timer1->enabled());
    EXPECT_EQ(loudDisc->reads() + quietDisc->reads(), reads);

    h.boxes.shown.clear();
    h.boxes.answer(forms::Answer::Yes);  // "Medir ahora"
    h.cd.press(cdaudio::Button::Play);
    MainWindowHarness::settle();
    // Measured, the recording starts at the target kept: no box of figures stands between.
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].style, forms::Style::MeasureOrRecord);
    EXPECT_GT(loudDisc->reads() + quietDisc->reads(), reads);
    EXPECT_FALSE(h.cd.playGains.empty());
    ASSERT_FALSE(h.cd.playGains.empty());
    const double gain = levelsUi().known.playGainDb(h.state(), h.state().Orden(1));
    EXPECT_NE(gain, 0.0);
    EXPECT_EQ(h.cd.playGains.back(), gain);
}

// The tone sounds at the tape's highest peak, after the gains when matching is on, and
// stops when its box is closed.
// The box's line on quiet runs: each song that holds one, with its length and where it
// begins, and the songs whose runs were not measured.
TEST_F(LevelsTest, TheBoxNamesTheQuietRunsInsideTheSongs) {
    // measured false: a song kept from before its runs were measured.
    const auto level = [](std::vector<levels::QuietRun> runs, bool measured = true) {
        levels::SongLevel l{-20.0, -10.0, -10.0};
        if (measured)
            l.quietRuns = std::move(runs);
        else
            l.quietRuns.reset();
        return l;
    };
    levels::SongLevels known;
    known.take(h.state(), {{1, level({{83 * 44100, 44100 * 7 / 2}, {125 * 44100, 44100 * 3}})},
                           {2, level({})},
                           {3, level({}, false)},
                           {4, level({})}});
    const QString text = windows::quietRunsText(h.state(), known);
    EXPECT_EQ(text,
              QStringLiteral("Silencios de 3 s o más dentro de canciones, donde la búsqueda de "
                             "canciones de una pletina (AMS, APSS, MSS) se pararía:\n"
                             "  · la canción Nº 01 del CD Nº 1: 3,5 s en 01:23, 3,0 s en 02:05\n"
                             "Sin medir los silencios de 1 canción medida antes: pon su disco y "
                             "vuelve a elegir \"Analizar volumen…\"."));
    const std::optional<levels::GainPlan> plan = known.gains(h.state());
    ASSERT_TRUE(plan.has_value());
    windows::LevelsBox box(QStringLiteral("Volumen medido de las 4 canciones."), *plan,
                           [](std::optional<double>) { return QStringLiteral("Cifras"); });
    box.setQuietRuns(text);
    box.show();
    EXPECT_TRUE(box.text().contains(text));
    save(box, QStringLiteral("levels-quiet-runs"));
}

TEST_F(LevelsTest, ToneAtTheTapesPeakUntilTheBoxCloses) {
    calculate();
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    struct Case {
        bool matched;
        QString level;
        double peak;
        QString described;
    };
    windows::PictureWidget& picture = *h.controls().Picture[32];
    windows::LevelMeter& meter = *h.window->subsystems().meter;
    const QImage atRest = picture.grab().toImage();
    const QString restDescription = picture.accessibleDescription();
    for (const Case& c :
         {Case{false, QStringLiteral("a -12,0 dBFS"), -12.0,
               QStringLiteral("Izquierdo \u221212,0 dBFS, derecho \u221212,0 dBFS")},
          Case{true, QStringLiteral("a -1,2 dBFS"), -1.2,
               QStringLiteral("Izquierdo \u22121,2 dBFS, derecho \u22121,2 dBFS")}}) {
        h.state().igualarVolumen = c.matched;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<windows::ToneDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            seen = true;
            EXPECT_TRUE(dialog->sounding());
            EXPECT_TRUE(dialog->text().text().contains(c.level))
                << dialog->text().text().toStdString();
            const std::vector<std::int16_t> frames = tonePlayer.pullTone(441 * 10);
            const auto peak = *std::max_element(frames.begin(), frames.end());
            EXPECT_NEAR(20 * std::log10(peak / 32767.0), c.peak, 0.06);
            // The level picture shows the tone as its output plays it.
            meter.poll();
            EXPECT_TRUE(meter.polling());
            EXPECT_NE(picture.grab().toImage(), atRest);
            EXPECT_EQ(picture.accessibleDescription(), c.described);
            if (c.matched) save(*dialog, QStringLiteral("levels-tone"));
            QTest::mouseClick(&dialog->stopButton(), Qt::LeftButton);
        });
        action("TonoReferencia").trigger();
        MainWindowHarness::settle();
        EXPECT_TRUE(seen);
        EXPECT_FALSE(tonePlayer.toneSounding());
        // Stopped: the picture as it was.
        meter.poll();
        EXPECT_FALSE(meter.polling());
        EXPECT_EQ(picture.grab().toImage(), atRest);
        EXPECT_EQ(picture.accessibleDescription(), restDescription);
    }
    EXPECT_EQ(tonePlayer.toneStarts(), 2);
}

// One drive to feed: the disc in it is measured, then the recording's own prompt asks for
// the other; a prompt answered without the disc ends with the discs still to measure.
TEST_F(LevelsTest, ADriveIsFedDiscByDiscWithTheRecordingsPrompt) {
    cdaudio::DiscChanger drive;
    auto first =
        std::make_unique<ToneDisc>(std::vector<ToneTrack>{{75 * 6, -12.0}, {75 * 5, -14.0}});
    auto second =
        std::make_unique<ToneDisc>(std::vector<ToneTrack>{{75 * 4, -22.0}, {75 * 8, -24.0}});
    drive.add(std::move(first), cdaudio::DiscChanger::Kind::Drive);
    drive.add(std::move(second), cdaudio::DiscChanger::Kind::Drive);
    drive.insert(1);  // CD 2 is in the drive
    levelsUi().changer = [&drive] { return &drive; };
    calculate();

    h.boxes.whileOpen([&](const doubles::ShownBox&) { drive.insert(0); });
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    ASSERT_EQ(h.boxes.shown.size(), 1U);
    EXPECT_EQ(h.boxes.shown[0].text,
              QStringLiteral("Introduce el Cd Nº 1 y despues pulsa Aceptar."));
    EXPECT_EQ(h.boxes.shown[0].title, QStringLiteral("Aviso"));
    ASSERT_EQ(levelBoxes.size(), 1U);
    EXPECT_TRUE(levelBoxes[0].contains(QStringLiteral("Objetivo:")));
    EXPECT_TRUE(levelsUi().known.whole(h.state()).has_value());

    // Measured anew from nothing, with the prompt answered but the disc left out.
    levelsUi().known = {};
    levelsUi().cache = std::make_unique<levels::LevelCache>(dir.filePath(QStringLiteral("otra")));
    h.boxes.shown.clear();
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    ASSERT_EQ(h.boxes.shown.size(), 2U);
    EXPECT_EQ(h.boxes.shown[0].text,
              QStringLiteral("Introduce el Cd Nº 2 y despues pulsa Aceptar."));
    EXPECT_TRUE(h.boxes.shown[1].text.startsWith(
        QStringLiteral("Falta medir las canciones del CD Nº 2: ponlo en la unidad")))
        << h.boxes.shown[1].text.toStdString();
    EXPECT_TRUE(levelsUi().known.find(h.state(), 1).has_value());
    EXPECT_FALSE(levelsUi().known.find(h.state(), 3).has_value());
}

// For a look: the progress dialog as the analysis starts, and the box that ends it as the
// program's own message boxes show it.
TEST_F(LevelsTest, ScreenshotsOfTheAnalysis) {
    calculate();
    bool grabbed = false;
    QTimer::singleShot(0, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress == nullptr) return;
        grabbed = true;
        EXPECT_EQ(progress->findChild<QPushButton*>()->text(), QStringLiteral("Cancelar"));
        save(*progress, QStringLiteral("levels-progress"));
    });
    onLevelsBox = [](windows::LevelsBox& box) { save(box, QStringLiteral("levels-result")); };
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    EXPECT_TRUE(grabbed);
    ASSERT_EQ(levelBoxes.size(), 1U);

    // The tip of the first song's cell, as the pointer resting there shows it.
    QWidget* tip = showTip(1, 1);
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(qobject_cast<QLabel*>(tip)->text().contains(QStringLiteral("LUFS")));
    save(*tip, QStringLiteral("levels-tip"));
}

// One short song with a clipped drum hit among loud ones: the others reach the default
// target and the peaky one is held by its peak and named, in the box and in its tip; a
// target typed in the box and a song left out from the list's menu are followed and kept
// with the list.
TEST_F(LevelsTest, ATargetTypedAndASongLeftOutAreFollowedAndKept) {
    h.importDisc(FakeDisc::fromSeconds({1}));
    calculate();
    // Songs 1 to 4 (23 s) reach -9.2 LUFS or more before their peaks do; song 5 (1 s) only
    // -20.7.
    levelsUi().known.take(h.state(), {{1, {-12.0, -4.0, -4.0}},
                                      {2, {-11.0, -3.5, -3.5}},
                                      {3, {-14.0, -6.0, -6.0}},
                                      {4, {-13.0, -5.0, -5.0}},
                                      {5, {-20.0, -0.5, -0.5}}});
    onLevelsBox = [](windows::LevelsBox& box) {
        EXPECT_TRUE(box.byDefault().isChecked());
        EXPECT_FALSE(box.target().isEnabled());
        save(box, QStringLiteral("levels-box-default"));
    };
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    action("IgualarVolumen").trigger();
    EXPECT_TRUE(h.state().igualarVolumen);
    ASSERT_EQ(levelBoxes.size(), 1U);
    const QString box = levelBoxes[0];
    for (const char* said :
         {"Objetivo: -9,2 LUFS (predeterminado)",
          "1 canción se queda por debajo del objetivo, limitada por su pico",
          "la canción Nº 01 del CD Nº 3: 11,5 dB por debajo",
          "el objetivo sería -20,7 LUFS: lo fijaría el pico de la canción Nº 01 del CD Nº 3",
          "LUFS es el volumen que se oye", "dBTP es el pico más alto"})
        EXPECT_TRUE(box.contains(QString::fromUtf8(said))) << said << "\n" << box.toStdString();
    EXPECT_FALSE(h.state().objetivoLufs.has_value());
    EXPECT_NEAR(levelsUi().known.playGainDb(h.state(), 1), 2.8, 1e-9);
    EXPECT_NEAR(levelsUi().known.playGainDb(h.state(), 5), -0.7, 1e-9);

    // The tips say each song's gain and why.
    const windows::PlanGrid& grid = h.window->grid();
    std::map<QString, std::pair<int, int>> cells;  // the first cell whose tip says it
    for (int row = 1; row < grid.rows(); ++row) {
        for (int col = 1; col <= 2; ++col) {
            const QString tip = grid.cellTip(row, col);
            for (const char* why : {"limitada por su pico: queda 11,5 dB por debajo del objetivo",
                                    "+2,8 dB (llega al objetivo de -9,2 LUFS)"})
                if (tip.contains(QString::fromUtf8(why)))
                    cells.try_emplace(QString::fromUtf8(why), row, col);
        }
    }
    ASSERT_EQ(cells.size(), 2U);
    const auto [peakyRow, peakyCol] =
        cells.at(QStringLiteral("limitada por su pico: queda 11,5 dB por debajo del objetivo"));
    QWidget* tip = showTip(peakyRow, peakyCol);
    ASSERT_NE(tip, nullptr);
    save(*tip, QStringLiteral("levels-tip-peak"));

    // A target typed by hand; the figures follow it as it is typed.
    onLevelsBox = [](windows::LevelsBox& box) {
        box.byDefault().setChecked(false);
        EXPECT_TRUE(box.target().isEnabled());
        box.target().setValue(-14.0);
        EXPECT_TRUE(box.figures().text().contains(QStringLiteral("6,7 dB por debajo")))
            << box.figures().text().toStdString();
        save(box, QStringLiteral("levels-box-typed"));
    };
    action("AnalizarVolumen").trigger();
    MainWindowHarness::settle();
    ASSERT_EQ(levelBoxes.size(), 2U);
    EXPECT_TRUE(levelBoxes[1].contains(QStringLiteral("Objetivo: -14,0 LUFS\n")))
        << levelBoxes[1].toStdString();
    EXPECT_EQ(h.state().objetivoLufs, std::optional<double>(-14.0));
    EXPECT_NEAR(levelsUi().known.playGainDb(h.state(), 1), -2.0, 1e-9);
    EXPECT_NEAR(levelsUi().known.playGainDb(h.state(), 5), -0.7, 1e-9);

    // "No igualar esta canción" on the second song's line of the list.
    auto& list = h.widget<QListWidget>("Lista");
    auto songMenu = [&](int row) {
        const QPoint at = list.visualItemRect(list.item(row)).center();
        emit list.customContextMenuRequested(at);
        MainWindowHarness::settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu;
    };
    QMenu* menu = songMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(action("NoIgualar").isEnabled());
    EXPECT_FALSE(action("NoIgualar").isChecked());
    save(*menu, QStringLiteral("levels-song-menu"));
    menu->close();
    action("NoIgualar").trigger();
    EXPECT_EQ(levelsUi().known.playGainDb(h.state(), 2), 0.0);
    EXPECT_NEAR(levelsUi().known.playGainDb(h.state(), 1), -2.0, 1e-9);
    EXPECT_TRUE(levelsUi().known.tip(h.state(), 2).contains(QStringLiteral("no se iguala")));
    menu = songMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(action("NoIgualar").isChecked());
    menu->close();
    menu = songMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(action("NoIgualar").isChecked());
    menu->close();

    // Both are kept with the list, and come back with it.
    const lists::SavedList saved = lists::captureList(h.window->context());
    EXPECT_EQ(saved.objetivoLufs, std::optional<double>(-14.0));
    EXPECT_EQ(saved.sinIgualar, std::set<int>{2});
    h.state().objetivoLufs.reset();
    h.state().sinIgualar.clear();
    h.window->subsystems().restore->apply(*lists::readList(lists::writeList(saved)).list);
    EXPECT_EQ(h.state().objetivoLufs, std::optional<double>(-14.0));
    EXPECT_TRUE(levels::leftOut(h.state(), 2));
    EXPECT_FALSE(levels::leftOut(h.state(), 1));
}

}  // namespace
