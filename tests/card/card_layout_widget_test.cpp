// The card's layout: the J-card's panels at their true size, and every text inside its
// panel, whole, and clear of the others, from a handful of songs to 30 a side.
#include <gtest/gtest.h>

#include "card/card_layout.h"
#include "card_plan_support.h"

namespace {

double millimetres(double points) {
    return points / card::PointsPerInch * card::MillimetresPerInch;
}

card::CardLayout layoutOf(const catalogue::ProgramState& state, const QString& title) {
    return card::layOutCard(card::cardContent(state, title));
}

TEST(CardLayoutTest, PanelsAtTheJCardSize) {
    const card::CardLayout l = layoutOf(cardsupport::knownPlan(), QStringLiteral("Mi cinta"));
    EXPECT_NEAR(millimetres(l.card.width()), 103.19, 0.01);
    EXPECT_NEAR(millimetres(l.front.height()), 63.5, 0.01);
    EXPECT_NEAR(millimetres(l.spine.height()), 12.7, 0.01);
    EXPECT_NEAR(millimetres(l.flap.height()), 15.88, 0.01);
    for (const QRectF& panel : {l.front, l.spine, l.flap}) EXPECT_EQ(panel.width(), l.card.width());
    // Stacked without gaps, and a fold where each panel meets the next.
    EXPECT_EQ(l.front.bottom(), l.spine.top());
    EXPECT_EQ(l.spine.bottom(), l.flap.top());
    EXPECT_EQ(l.flap.bottom(), l.card.bottom());
    ASSERT_EQ(l.folds.size(), 2U);
    EXPECT_EQ(l.folds[0], QLineF(0, l.spine.top(), l.card.width(), l.spine.top()));
    EXPECT_EQ(l.folds[1], QLineF(0, l.flap.top(), l.card.width(), l.flap.top()));
}

struct Crowd {
    int sideA;
    int sideB;
    int titleLength;
    QString title;
};

class CardCrowdTest : public ::testing::TestWithParam<Crowd> {};

// Every text in its panel, no wider than its box, and no two boxes overlapping.
TEST_P(CardCrowdTest, NothingClippedNothingOverlapping) {
    const Crowd& crowd = GetParam();
    const card::CardLayout l = layoutOf(
        cardsupport::crowdedPlan(crowd.sideA, crowd.sideB, crowd.titleLength), crowd.title);
    const int songs = crowd.sideA + crowd.sideB;
    int keys = 0;
    for (const card::CardText& t : l.texts) {
        EXPECT_TRUE(l.panelRect(t.panel).contains(t.rect)) << t.text.toStdString();
        EXPECT_LE(t.advance, t.rect.width()) << t.text.toStdString();
        EXPECT_GT(t.pointSize, 0.0);
        if (t.text.contains(QStringLiteral("·")) && t.text.size() <= 5) ++keys;
    }
    EXPECT_EQ(keys, songs);
    for (std::size_t i = 0; i < l.texts.size(); ++i) {
        EXPECT_LT(l.texts[i].page, l.pages);
        for (std::size_t j = i + 1; j < l.texts.size(); ++j) {
            if (l.texts[i].page != l.texts[j].page) continue;
            const QRectF overlap = l.texts[i].rect.intersected(l.texts[j].rect);
            EXPECT_TRUE(overlap.width() < 1e-6 || overlap.height() < 1e-6)
                << l.texts[i].text.toStdString() << " / " << l.texts[j].text.toStdString();
        }
    }
    for (const QRectF& column : l.columns) EXPECT_TRUE(l.front.contains(column));
}

INSTANTIATE_TEST_SUITE_P(
    Crowds, CardCrowdTest,
    ::testing::Values(Crowd{1, 0, 10, QStringLiteral("Una")},
                      Crowd{12, 10, 30, QStringLiteral("Dos discos")},
                      Crowd{30, 30, 18, QStringLiteral("Sesenta canciones")},
                      Crowd{30, 30, 80,
                            QStringLiteral("Un título larguísimo que no cabe en una sola línea del "
                                           "lomo ni de la portada de la carátula")},
                      Crowd{150, 150, 20, QStringLiteral("Trescientas")}));

// 30 songs a side: the type stays readable, and of a title of 30 letters at least the
// first 12 show.
TEST(CardLayoutTest, ThirtySongsASideStayLegible) {
    const card::CardLayout l =
        layoutOf(cardsupport::crowdedPlan(30, 30, 30), QStringLiteral("C90"));
    EXPECT_GE(l.songPointSize, 5.75);
    EXPECT_GE(l.columns.size(), 2U);
    int titles = 0;
    for (const card::CardText& t : l.texts) {
        if (!t.text.startsWith(QStringLiteral("Canci"))) continue;
        ++titles;
        EXPECT_GE(t.text.size(), 13) << t.text.toStdString();
    }
    EXPECT_EQ(titles, 60);
}

// Few songs take one column at the largest type; a title too long for the front panel
// is shortened with an ellipsis, never cut.
TEST(CardLayoutTest, FewSongsOneColumnLongTitlesShortened) {
    const card::CardLayout few = layoutOf(cardsupport::knownPlan(), QStringLiteral("Mi cinta"));
    EXPECT_EQ(few.columns.size(), 1U);
    EXPECT_EQ(few.songPointSize, 8.0);

    const QString longTitle = QString(QStringLiteral("Muy largo ")).repeated(20);
    const card::CardLayout crowded = layoutOf(cardsupport::knownPlan(), longTitle);
    const card::CardText& front = crowded.texts.front();
    EXPECT_EQ(front.panel, card::Panel::Front);
    EXPECT_TRUE(front.text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(longTitle.startsWith(front.text.chopped(1)));
}

// Of every title at least its first 14 characters show, or all of it; the front's
// height is used before the type shrinks; past the smallest type, a second card page.
TEST(CardLayoutTest, EveryTitleKeepsFourteenCharactersAtAnyLength) {
    struct Case {
        int sideA;
        int sideB;
        int titleLength;
        int pages;
    };
    const Case cases[] = {{5, 5, 60, 1},   {30, 30, 30, 1}, {40, 38, 45, 1},
                          {40, 40, 45, 1}, {60, 60, 45, 2}, {150, 150, 20, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideA + c.sideB);
        const card::CardLayout l =
            layoutOf(cardsupport::distinctTitlesPlan(c.sideA, c.sideB, c.titleLength),
                     QStringLiteral("Cinta"));
        EXPECT_EQ(l.pages, c.pages);
        EXPECT_GE(l.songPointSize, 4.5);
        int titles = 0;
        double lowest = 0.0;
        for (const card::CardText& t : l.texts) {
            if (t.panel != card::Panel::Front || !t.text.startsWith(QStringLiteral("Tema ")))
                continue;
            ++titles;
            EXPECT_GE(t.text.size(), std::min(15, c.titleLength)) << t.text.toStdString();
            if (t.page == l.pages - 1) lowest = std::max(lowest, t.rect.bottom());
        }
        EXPECT_EQ(titles, c.sideA + c.sideB);
        // A card of one page fills the front: no more than two lines of it stay empty.
        if (l.pages == 1 && l.columns.size() > 1) {
            EXPECT_GT(lowest, l.front.bottom() - 6.0 - 3 * l.songPointSize * 1.15);
        }
    }
}

}  // namespace
