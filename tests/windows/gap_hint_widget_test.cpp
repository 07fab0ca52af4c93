// The sign beside "&Parada": it shows while fewer than 4 s are chosen between the songs,
// in the frame's free room, overlapping nothing, and never changes what was typed.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "support/main_window_harness.h"
#include "windows/gap_hint.h"
#include "windows/twips.h"

namespace {

struct HintCase {
    const char* name;
    bool parada;
    const char* seconds;
    bool shown;
};

class GapHint : public ::testing::TestWithParam<HintCase> {};

TEST_P(GapHint, ShowsBelowFourSecondsOfParadaOnlyAndKeepsTheValue) {
    const HintCase& c = GetParam();
    support::MainWindowHarness h;
    h.show();
    auto& sign = h.widget<QLabel>("AvisoParada");
    EXPECT_FALSE(sign.isVisible()) << "not at the start";
    if (c.parada) {
        QTest::mouseClick(h.controls().Option6, Qt::LeftButton);
        h.settle();
        QLineEdit& segundo = *h.controls().Segundo;
        segundo.setFocus();
        QTest::keyClicks(&segundo, QString::fromUtf8(c.seconds));
        h.settle();
        EXPECT_EQ(segundo.text(), QString::fromUtf8(c.seconds));
    }
    EXPECT_EQ(sign.isVisible(), c.shown);
    EXPECT_EQ(windows::gapHintShown(c.parada, QString::fromUtf8(c.seconds)), c.shown);
    EXPECT_TRUE(h.boxes.texts().isEmpty());
    if (c.shown) {
        EXPECT_EQ(sign.toolTip(), windows::gapHintText());
        EXPECT_EQ(sign.accessibleName(), windows::gapHintText());
        // Back to "&Ninguno": the seconds go, and the sign with them.
        QTest::mouseClick(h.controls().Option5, Qt::LeftButton);
        h.settle();
        EXPECT_FALSE(sign.isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GapHint,
                         ::testing::Values(HintCase{"Ninguno", false, "", false},
                                           HintCase{"ParadaEmpty", true, "", false},
                                           HintCase{"One", true, "1", true},
                                           HintCase{"Three", true, "3", true},
                                           HintCase{"Four", true, "4", false},
                                           HintCase{"Sixty", true, "60", false},
                                           HintCase{"NinetyNine", true, "99", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sign lies inside the frame, clear of its caption and of every control in it, and
// nothing of the form has moved for it.
TEST(GapHintPlace, InTheFrameOverlappingNothing) {
    support::MainWindowHarness h;
    h.show();
    QTest::mouseClick(h.controls().Option6, Qt::LeftButton);
    h.settle();
    QTest::keyClicks(h.controls().Segundo, QStringLiteral("2"));
    h.settle();
    auto& sign = h.widget<QLabel>("AvisoParada");
    ASSERT_TRUE(sign.isVisible());
    QGroupBox& frame = *h.controls().Silencio;
    EXPECT_EQ(sign.parentWidget(), &frame);
    EXPECT_TRUE(frame.contentsRect().contains(sign.geometry()));
    EXPECT_FALSE(sign.pixmap().isNull());
    for (QWidget* other : frame.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == &sign) continue;
        EXPECT_FALSE(other->geometry().intersects(sign.geometry()))
            << other->objectName().toStdString();
    }
    EXPECT_EQ(h.controls().Segundo->geometry(), windows::twipsRect(1200, 675, 375, 285));
    EXPECT_EQ(h.controls().Option6->geometry(), windows::twipsRect(240, 600, 855, 405));
    frame.grab().save(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/gap-hint-frame.png"));
}

}  // namespace
