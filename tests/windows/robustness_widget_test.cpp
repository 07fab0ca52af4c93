// Every text box fed with its longest input, with text outside ASCII and with pasted text
// longer than it takes: nothing breaks, and the refusal the box has is shown.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "catalogue/tape_totals.h"
#include "catalogue/time_values.h"
#include "plan/calculation_run.h"
#include "support/main_window_harness.h"
#include "trimming/song_trimming.h"

namespace {

using doubles::FakeDisc;
using support::MainWindowHarness;

const QString Long = QString(500, QChar(u'9')) + QStringLiteral("ñ€¤\u4e2d");
const QStringList Inputs = {QStringLiteral("999"),          QStringLiteral("ñ¤€"),
                            QStringLiteral("\u4e2d\u6587"), QStringLiteral("-99"),
                            QStringLiteral("9.9"),          QStringLiteral("   ")};

// Types the text, and pastes the long one, as a user would.
void feed(QLineEdit& box, const QString& text) {
    box.clear();
    box.insert(text);
}

void paste(QLineEdit& box) {
    box.clear();
    QGuiApplication::clipboard()->setText(Long);
    box.paste();
    if (box.text().isEmpty()) box.insert(Long);  // a platform without a clipboard
}

TEST(Robustness, MinutosTakesAnyTextAndRefusesWhatIsNoLength) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({100, 200}));
    h.widget<QRadioButton>("Option4").click();
    auto& minutos = h.widget<QLineEdit>("Minutos");
    paste(minutos);
    EXPECT_EQ(minutos.text(), QStringLiteral("999"));
    for (const QString& text : Inputs) {
        feed(minutos, text);
        EXPECT_LE(minutos.text().size(), 3);
        h.boxes.shown.clear();
        h.window->subsystems().totals->Minutos_LostFocus();
        const double minutes = catalogue::readNumber(minutos.text());
        if (minutes < 1 || minutes > 240) {
            EXPECT_EQ(h.boxes.texts(),
                      QStringList{QStringLiteral("Tiempo incorrecto, Min 1 - Max 240, Minutos")})
                << text.toStdString();
        } else {
            EXPECT_TRUE(h.boxes.shown.empty()) << text.toStdString();
        }
    }
}

TEST(Robustness, SegundoTakesAnyTextAndRefusesWhatIsNoSilence) {
    MainWindowHarness h;
    h.widget<QRadioButton>("Option6").click();
    auto& segundo = h.widget<QLineEdit>("Segundo");
    segundo.setEnabled(true);
    paste(segundo);
    EXPECT_EQ(segundo.text(), QStringLiteral("99"));
    for (const QString& text : Inputs + QStringList{Long}) {
        feed(segundo, text);
        EXPECT_LE(segundo.text().size(), 2);
        h.boxes.shown.clear();
        h.window->subsystems().run->Segundo_LostFocus();
        const double seconds = catalogue::readNumber(segundo.text());
        const QStringList expected =
            seconds < 1 || seconds > 60
                ? QStringList{QStringLiteral("Tiempo incorrecto, Min 1 - Max 60, Segundos")}
                : QStringList{};
        EXPECT_EQ(h.boxes.texts(), expected) << text.toStdString();
    }
}

TEST(Robustness, Text2RefusesAmountsThatAreNoTrim) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({200}));
    auto& lista = h.widget<QListWidget>("Lista");
    lista.setCurrentRow(0);
    auto& text2 = h.widget<QLineEdit>("Text2");
    const struct {
        QString typed;
        const char* message;
    } cases[] = {{Long, "No puedes quitar mas de lo que tienes"},
                 {QStringLiteral("ñ¤€"), "No se ha producido ningun cambio"},
                 {QStringLiteral("\u4e2d"), "No se ha producido ningun cambio"},
                 {QStringLiteral("-99"), "No se ha producido ningun cambio"}};
    for (const auto& c : cases) {
        h.boxes.shown.clear();
        h.window->subsystems().trimming->Recortar_Click();
        ASSERT_FALSE(h.widget<QWidget>("Frame5").isHidden());
        if (c.typed == Long)
            paste(text2);
        else
            feed(text2, c.typed);
        EXPECT_LE(text2.text().size(), 3);
        h.window->subsystems().trimming->Text2_LostFocus();
        h.window->subsystems().trimming->Aceptar_Click();
        EXPECT_EQ(h.boxes.texts(), QStringList{QString::fromUtf8(c.message)})
            << c.typed.toStdString();
        EXPECT_EQ(h.state().Canciones(1).Segundos, 200);
        if (!h.widget<QWidget>("Frame5").isHidden())
            h.window->subsystems().trimming->Cancerlar_Click();
    }
}

TEST(Robustness, Text1TakesAnyLimitAndTheCalculationStillEnds) {
    MainWindowHarness h;
    h.importDisc(FakeDisc::fromSeconds({200, 300, 400, 500, 600, 700, 800}));
    h.widget<QWidget>("Check1").setProperty("checked", false);
    h.window->subsystems().run->Check1_Click();
    auto& text1 = h.widget<QLineEdit>("Text1");
    for (const QString& text : Inputs + QStringList{Long}) {
        feed(text1, text);
        EXPECT_LE(text1.text().size(), 3);
        h.boxes.shown.clear();
        h.window->subsystems().run->Go_Click();
        EXPECT_FALSE(h.state().Parar);
        EXPECT_TRUE(h.widget<QWidget>("Go").isEnabled());
    }
}

}  // namespace
