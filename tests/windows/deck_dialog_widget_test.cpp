// "Comprobar la pletina": the test signal played through the program's player, the
// tape's playback heard from a fake input until the signal is in and analysed into the
// figures and the plot, "Detener", and the input's failures told once each.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "deck/deck_analysis.h"
#include "deck/deck_signal.h"
#include "doubles/capture_player.h"
#include "doubles/fake_recorder.h"
#include "doubles/scripted_message_boxes.h"
#include "windows/deck_plot.h"
#include "windows/deck_ui.h"

namespace {

constexpr std::int64_t Rate = cdaudio::RecordRate;
constexpr int AnalysisMs = 120000;

void saveShot(QWidget& widget, const QString& name) {
    QTest::qWait(50);  // the layout follows the texts just set
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The signal as a deck gives it back: a little of the tape's hiss before and after it.
std::vector<float> playback(double leadSeconds = 3.0, double tailSeconds = 2.0) {
    std::vector<float> samples(static_cast<std::size_t>(2 * leadSeconds * Rate), 0.0F);
    const std::vector<float> signal = doubles::toFloat(deck::testSignal());
    samples.insert(samples.end(), signal.begin(), signal.end());
    samples.resize(samples.size() + static_cast<std::size_t>(2 * tailSeconds * Rate), 0.0F);
    return samples;
}

class DeckDialogTest : public ::testing::Test {
  protected:
    std::shared_ptr<doubles::RecorderScript> script = std::make_shared<doubles::RecorderScript>();
    doubles::CapturePlayer player;
    doubles::ScriptedMessageBoxes boxes;
    windows::DeckRecorderOpener opener = [this](base::Failure*) {
        return std::make_unique<doubles::FakeRecorder>(script);
    };
    std::unique_ptr<windows::DeckDialog> dialog;

    void open() {
        dialog = std::make_unique<windows::DeckDialog>(&player, opener, boxes);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    void click(QPushButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }
};

TEST_F(DeckDialogTest, PlaysTheWholeSignalAsTheOnlyTrackOfADisc) {
    ASSERT_NO_FATAL_FAILURE(open());
    saveShot(*dialog, QStringLiteral("deck-01-start"));
    const std::vector<std::int16_t> signal = deck::testSignal();
    const auto frames = static_cast<std::int64_t>(signal.size() / 2);
    click(dialog->recordButton());
    ASSERT_TRUE(dialog->playing());
    // Device positions count the lead-in gap before the disc's first sector.
    const cdaudio::Frames first(std::int64_t{cdaudio::PregapSectors} * cdaudio::FramesPerSector);
    ASSERT_EQ(player.starts().size(), 1U);
    EXPECT_EQ(player.starts().front(),
              (doubles::CapturePlayer::Range{first, first + cdaudio::Frames(frames)}));
    player.playFrames(frames / 3);
    QTest::qWait(250);
    EXPECT_TRUE(
        dialog->recordStatus().text().startsWith(QStringLiteral("Suena la señal de prueba: ")))
        << dialog->recordStatus().text().toStdString();
    saveShot(*dialog, QStringLiteral("deck-02-recording"));
    player.playToEnd();
    EXPECT_EQ(player.samples(), signal) << "the signal sounds exactly as made";
    EXPECT_FALSE(dialog->playing());
    EXPECT_TRUE(dialog->recordStatus().text().startsWith(QStringLiteral("Señal grabada entera")));
    EXPECT_EQ(dialog->recordProgress().value(), dialog->recordProgress().maximum());

    // Stopped by the button and by closing the dialog alike.
    click(dialog->recordButton());
    ASSERT_TRUE(dialog->playing());
    click(dialog->recordButton());
    EXPECT_FALSE(player.playing());
    click(dialog->recordButton());
    dialog->reject();
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DeckDialogTest, APlaybackHeardWholeGivesTheFiguresAndThePlot) {
    script->samples = playback();
    script->chunkFrames = 4 * Rate;
    ASSERT_NO_FATAL_FAILURE(open());
    click(dialog->listenButton());
    EXPECT_EQ(dialog->listenStatus().text(), QStringLiteral("Esperando la señal…"));
    EXPECT_FALSE(dialog->listenButton().isEnabled());
    EXPECT_TRUE(dialog->stopButton().isEnabled());
    saveShot(*dialog, QStringLiteral("deck-03-waiting"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return dialog->listenStatus().text().startsWith(QStringLiteral("Señal encontrada"));
        },
        10000));
    saveShot(*dialog, QStringLiteral("deck-04-found"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog->result().has_value() || !boxes.shown.empty(); }, AnalysisMs));
    ASSERT_TRUE(boxes.shown.empty()) << boxes.shown.front().text.toStdString();
    EXPECT_EQ(script->open, 0) << "the input is let go once the signal is in";

    // The same figures as the analysis of the same samples gives.
    const auto expected = deck::analyse(script->samples, cdaudio::RecordRate);
    ASSERT_TRUE(std::holds_alternative<deck::Figures>(expected));
    const deck::Figures& want = std::get<deck::Figures>(expected);
    const deck::Figures& got = *dialog->result();
    // (Alike to rounding: the spectra's code may take another path for other memory.)
    EXPECT_NEAR(got.speedPercent, want.speedPercent, 1e-9);
    EXPECT_NEAR(got.levelDb, want.levelDb, 1e-9);
    EXPECT_NEAR(got.azimuthDegrees, want.azimuthDegrees, 1e-6);
    EXPECT_NEAR(got.noiseDb, want.noiseDb, 1e-6);
    EXPECT_NEAR(got.speedPercent, 0.0, 0.05) << "the signal as sent";
    const QString figures = dialog->figures().text();
    for (const char* caption :
         {"Velocidad:", "Lloro y fluctuación, ponderados:", "Lloro y fluctuación, sin ponderar:",
          "Nivel a 400 Hz:", "Azimut (fase a 10 kHz):", "Ruido (ponderado A):"})
        EXPECT_TRUE(figures.contains(QString::fromUtf8(caption))) << caption;
    for (const QString& reading : deck::readings(got))
        EXPECT_TRUE(dialog->readings().text().contains(reading)) << reading.toStdString();
    EXPECT_EQ(dialog->plot().response().size(), deck::bandFrequencies().size());
    EXPECT_TRUE(dialog->listenButton().isEnabled());
    EXPECT_FALSE(dialog->stopButton().isEnabled());
    saveShot(*dialog, QStringLiteral("deck-05-result"));
}

// "Detener" ends the listening at once and analyses what there is: a few seconds of the
// signal are too few, and the analysis says so in one box.
TEST_F(DeckDialogTest, DetenerAnalysesWhatWasHeard) {
    const std::vector<float> whole = playback(2.0, 0.0);
    script->samples.assign(whole.begin(), whole.begin() + 2 * 12 * Rate);
    script->chunkFrames = 3 * Rate;
    ASSERT_NO_FATAL_FAILURE(open());
    click(dialog->listenButton());
    // Every sample is in after a few looks; the input then goes quiet.
    QTest::qWait(1000);
    ASSERT_TRUE(dialog->listening());
    click(dialog->stopButton());
    EXPECT_FALSE(dialog->listening());
    EXPECT_EQ(script->open, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->analysing(); }, AnalysisMs));
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_FALSE(boxes.shown.front().text.isEmpty());
    EXPECT_FALSE(dialog->result().has_value());
    EXPECT_TRUE(dialog->listenButton().isEnabled());
}

// No input, one that does not open and one that goes away: one box each, saying why, and
// the dialog ready to listen again.
TEST_F(DeckDialogTest, AnInputThatFailsIsToldOnce) {
    struct Case {
        const char* what;
        windows::DeckRecorderOpener opener;
        base::Failure failureAtEnd;
        QString said;
    };
    const base::Failure gone =
        base::Failure::of(base::Failure::Kind::DeviceGone,
                          QStringLiteral("La entrada de sonido «Línea» ha desaparecido."));
    const std::vector<Case> cases = {
        {"none",
         {},
         {},
         QStringLiteral("No se puede escuchar la pletina: No hay ninguna entrada de sonido.")},
        {"not opening",
         [](base::Failure* why) {
             *why = base::Failure::of(
                 base::Failure::Kind::NotFound,
                 QStringLiteral("La entrada de sonido «Línea» no está conectada."));
             return std::unique_ptr<cdaudio::SoundRecorder>();
         },
         {},
         QStringLiteral("No se puede escuchar la pletina: La entrada de sonido «Línea» no está "
                        "conectada.")},
        {"gone", opener, gone,
         QStringLiteral("Se ha dejado de escuchar la pletina: La entrada de sonido «Línea» ha "
                        "desaparecido.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        script->samples.assign(2 * 3 * Rate, 0.0F);
        script->failureAtEnd = c.failureAtEnd;
        dialog = std::make_unique<windows::DeckDialog>(&player, c.opener, boxes);
        dialog->show();
        click(dialog->listenButton());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->listening(); }, 5000));
        QTest::qWait(300);
        ASSERT_EQ(boxes.shown.size(), 1U);
        EXPECT_EQ(boxes.shown.front().text, c.said);
        EXPECT_TRUE(dialog->listenButton().isEnabled());
        EXPECT_EQ(script->open, 0);
    }
}

}  // namespace
