// What a screen reader hears of the value labels, and what the eye sees of a frozen
// list: the values themselves, named by what they hold, and lines that stay legible.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "plan/calculation_run.h"
#include "support/main_window_harness.h"

namespace {

using support::MainWindowHarness;

struct ValueLabel {
    const char* name;
    const char* holds;
};

const ValueLabel ValueLabels[] = {
    {"Label5", "Numero de canciones"},
    {"Label2", "Tiempo total"},
    {"Label9", "Cinta libre por cara"},
    {"Label7", "Solucion"},
    {"Label8", "Tiempo de calculo"},
    {"Label12", "Tiempo actual de la cancion"},
    {"Label13", "Tiempo de la cancion despues"},
    {"Label14", "Tiempo actual de la cinta"},
    {"Label15", "Tiempo de la cinta despues"},
};

// Every value label is heard as the text it shows (while it shows none, as what it
// holds) and described by what it holds; the labels named in `filled` show something.
void expectHeardAsShown(MainWindowHarness& h, std::initializer_list<const char*> filled) {
    for (const char* name : filled) EXPECT_FALSE(h.widget<QLabel>(name).text().isEmpty()) << name;
    for (const ValueLabel& v : ValueLabels) {
        SCOPED_TRACE(v.name);
        auto& label = h.widget<QLabel>(v.name);
        QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(&label);
        ASSERT_NE(heard, nullptr);
        const QString holds = QString::fromUtf8(v.holds);
        EXPECT_EQ(heard->text(QAccessible::Name), label.text().isEmpty() ? holds : label.text());
        EXPECT_EQ(heard->text(QAccessible::Description), holds);
    }
}

// WCAG's relative luminance of a grey or colour, and the contrast of two of them.
double luminance(QColor c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The darkest pixel of a line's text against the list's background, as drawn.
double lineContrast(QListWidget& list, int row) {
    const QImage picture = list.viewport()->grab().toImage();
    const QRect line = list.visualItemRect(list.item(row));
    const QColor background = picture.pixelColor(line.right() - 2, line.center().y());
    QColor darkest = background;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            if (luminance(picture.pixelColor(x, y)) < luminance(darkest))
                darkest = picture.pixelColor(x, y);
    return contrast(darkest, background);
}

TEST(ValueLabels, AreHeardAsTheValuesTheyShowAfterAnImportACalculationAndATrim) {
    MainWindowHarness h;
    h.show();
    expectHeardAsShown(h, {});

    h.importDisc(doubles::FakeDisc::fromSeconds({200, 300, 400}));
    expectHeardAsShown(h, {"Label5", "Label2", "Label9"});
    EXPECT_EQ(h.widget<QLabel>("Label5").accessibleName(), QStringLiteral("3"));

    // A silence between songs makes the search run and report its solution.
    h.form().Option6->setValue(true);
    h.window->subsystems().run->Option6_GotFocus();
    h.form().Segundo->setText(QStringLiteral("5"));
    h.widget<QPushButton>("Go").click();
    MainWindowHarness::settle();
    expectHeardAsShown(h, {"Label5", "Label2", "Label9", "Label7", "Label8"});

    h.widget<QListWidget>("Lista").setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    h.widget<QPushButton>("Recortar").click();
    MainWindowHarness::settle();
    ASSERT_TRUE(h.widget<QWidget>("Frame5").isVisible());
    h.widget<QLineEdit>("Text2").setFocus(Qt::TabFocusReason);
    QTest::keyClicks(&h.widget<QLineEdit>("Text2"), QStringLiteral("7"));
    h.widget<QRadioButton>("Final").setFocus(Qt::TabFocusReason);
    MainWindowHarness::settle();
    expectHeardAsShown(h, {"Label12", "Label13", "Label14", "Label15"});
    EXPECT_TRUE(h.widget<QLabel>("Label13").accessibleName().contains(QStringLiteral("03 : 13")))
        << h.widget<QLabel>("Label13").accessibleName().toStdString();
}

TEST(DisabledList, ItsLinesStayReadable) {
    MainWindowHarness h;
    h.show();
    h.importDisc(doubles::FakeDisc::fromSeconds({200, 300, 400}));
    auto& list = h.widget<QListWidget>("Lista");
    MainWindowHarness::settle();  // the list lays out its lines later
    const double enabled = lineContrast(list, 1);

    // Trimming freezes the list with the song to trim selected.
    list.setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    h.widget<QPushButton>("Recortar").click();
    MainWindowHarness::settle();
    ASSERT_FALSE(list.isEnabled());
    const double disabled = lineContrast(list, 1);
    EXPECT_GE(disabled, 3.0);
    // Still visibly frozen: lighter than the lines of a working list.
    EXPECT_LT(disabled, enabled);
    h.screenshot(QStringLiteral("main_window_trimming"));
}

}  // namespace
