// The card as a PDF and a picture: the text read back from the file panel by panel, the
// page and the fonts as a PDF viewer sees them, and the page rendered for a look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "card/card_painter.h"
#include "card_plan_support.h"

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The lines of text within a rectangle of the card (points), blanks between words made
// one, empty lines dropped.
QStringList textIn(const QString& pdf, const QRectF& rect) {
    constexpr double Offset =
        card::PageOffsetMillimetres / card::MillimetresPerInch * card::PointsPerInch;
    const QRectF page = rect.translated(Offset, Offset).adjusted(-1, -1, 1, 1);
    const QString text =
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-r"), QStringLiteral("72"),
             QStringLiteral("-x"), QString::number(std::floor(page.left())), QStringLiteral("-y"),
             QString::number(std::floor(page.top())), QStringLiteral("-W"),
             QString::number(std::ceil(page.width())), QStringLiteral("-H"),
             QString::number(std::ceil(page.height())), pdf, QStringLiteral("-")});
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString simple = line.simplified();
        if (!simple.isEmpty()) lines.push_back(simple);
    }
    return lines;
}

class CardPdfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(CardPdfTest, TextReadsBackPanelByPanel) {
    const catalogue::ProgramState state = cardsupport::knownPlan();
    const card::CardLayout l =
        card::layOutCard(card::cardContent(state, card::defaultCardTitle(state)));
    ASSERT_EQ(card::writeCardPdf(l, path(QStringLiteral("card.pdf"))), QString());
    const QString pdf = path(QStringLiteral("card.pdf"));

    EXPECT_EQ(textIn(pdf, l.front.adjusted(0, 0, 0, -(l.front.height() - l.columns[0].top()))),
              QStringList{QStringLiteral("Canciones de ida · Vuelta")});
    QStringList songs;
    for (const QRectF& column : l.columns) songs += textIn(pdf, column);
    EXPECT_EQ(
        songs,
        (QStringList{QStringLiteral("Cara A"), QStringLiteral("1·01 Primera — Ana 03 : 20"),
                     QStringLiteral("1·02 Segunda 03 : 05"),
                     QStringLiteral("2·05 Quinta — Coro Niños 05 : 00"), QStringLiteral("Cara B"),
                     QStringLiteral("3·02 Niña — Éter 01 : 35"), QStringLiteral("2·01 04 : 01")}));
    EXPECT_EQ(textIn(pdf, l.spine),
              QStringList{QStringLiteral("Canciones de ida · Vuelta Cinta de 46 min")});
    EXPECT_EQ(textIn(pdf, l.flap),
              (QStringList{QStringLiteral("Cara A: 3 canciones, total 11 : 31, libre 11 : 29"),
                           QStringLiteral("Cara B: 2 canciones, total 05 : 39, libre 17 : 21")}));
}

// An A4 page; every font embedded, so the card prints as it was laid out.
TEST_F(CardPdfTest, A4PageWithEmbeddedFonts) {
    const QString pdf = path(QStringLiteral("card.pdf"));
    ASSERT_EQ(card::writeCardPdf(card::layOutCard(card::cardContent(
                                     cardsupport::crowdedPlan(30, 30), QStringLiteral("Cinta"))),
                                 pdf),
              QString());
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 595.28, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 841.89, 0.5);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Cinta\\n"))));

    if (QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty()) return;
    const QStringList fonts = run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    ASSERT_GT(fonts.size(), 3);
    int listed = 0;
    for (const QString& line : fonts.mid(2)) {
        if (line.trimmed().isEmpty()) continue;
        ++listed;
        // name type encoding emb sub uni object ID
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 7);
        EXPECT_EQ(fields[fields.size() - 5], QStringLiteral("yes")) << line.toStdString();
    }
    EXPECT_GE(listed, 1);
}

// The printer path paints the same card; the PDF printer stands in for a real one.
TEST_F(CardPdfTest, PrinterGetsTheSameCard) {
    const catalogue::ProgramState state = cardsupport::knownPlan();
    const card::CardLayout l =
        card::layOutCard(card::cardContent(state, QStringLiteral("Impresa")));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(card::printCard(l, printer));
    EXPECT_EQ(textIn(path(QStringLiteral("printed.pdf")), l.flap),
              (QStringList{QStringLiteral("Cara A: 3 canciones, total 11 : 31, libre 11 : 29"),
                           QStringLiteral("Cara B: 2 canciones, total 05 : 39, libre 17 : 21")}));
}

// 40 and 38 songs of long titles: at least the first 14 characters of every title read
// back from the PDF.
TEST_F(CardPdfTest, EveryLongTitleReadsBackWithItsFirstFourteenCharacters) {
    const catalogue::ProgramState state = cardsupport::distinctTitlesPlan(40, 38, 45);
    const card::CardContent content = card::cardContent(state, QStringLiteral("Setenta y ocho"));
    const card::CardLayout l = card::layOutCard(content);
    EXPECT_EQ(l.pages, 1);
    ASSERT_EQ(card::writeCardPdf(l, path(QStringLiteral("long.pdf"))), QString());
    const QString text =
        run(QStringLiteral("pdftotext"), {path(QStringLiteral("long.pdf")), QStringLiteral("-")})
            .simplified();
    int found = 0;
    for (const card::CardSide* side : {&content.sideA, &content.sideB}) {
        for (const card::CardSong& song : side->songs) {
            const QString start = song.title.left(card::MinimumTitleCharacters).simplified();
            EXPECT_TRUE(text.contains(start)) << start.toStdString();
            ++found;
        }
    }
    EXPECT_EQ(found, 78);
}

// The rendered card goes into the build tree for a look: 30 songs a side.
TEST(CardImageTest, RenderedCardIsSavedForALook) {
    const card::CardLayout l = card::layOutCard(card::cardContent(
        cardsupport::crowdedPlan(30, 30), QStringLiteral("Sesenta canciones en una C90")));
    const QImage image = card::cardImage(l, 300);
    // 4 1/16 in by 3 5/8 in and the margins, at 300 dots per inch.
    EXPECT_NEAR(image.width(), 4.0625 * 300 + 33, 2);
    EXPECT_NEAR(image.height(), 3.625 * 300 + 33, 2);
    const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/");
    QDir().mkpath(shots);
    EXPECT_TRUE(image.save(shots + QStringLiteral("card-30-a-side.png")));
    const card::CardLayout known = card::layOutCard(card::cardContent(
        cardsupport::knownPlan(), card::defaultCardTitle(cardsupport::knownPlan())));
    EXPECT_TRUE(card::cardImage(known, 300).save(shots + QStringLiteral("card-known.png")));
    // 40 songs a side of long titles, the README's picture.
    const card::CardLayout forty = card::layOutCard(card::cardContent(
        cardsupport::distinctTitlesPlan(40, 40, 45), QStringLiteral("Ochenta canciones")));
    EXPECT_EQ(forty.pages, 1);
    EXPECT_TRUE(card::cardImage(forty, 300).save(shots + QStringLiteral("card-40-a-side.png")));
}

}  // namespace

namespace {

// A link in the place of the card's file is replaced as a link: the file it pointed to,
// elsewhere, is as it was.
TEST(CardPdfLinkTest, ALinkInThePdfsPlaceIsReplacedNotWrittenThrough) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath(QStringLiteral("importante.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no tocar");
    }
    const QString pdf = dir.filePath(QStringLiteral("caratula.pdf"));
    ASSERT_TRUE(QFile::link(outside, pdf));
    ASSERT_EQ(card::writeCardPdf(card::layOutCard(card::cardContent(cardsupport::crowdedPlan(3, 3),
                                                                    QStringLiteral("Cinta"))),
                                 pdf),
              QString());
    EXPECT_FALSE(QFileInfo(pdf).isSymLink());
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "no tocar");
}

}  // namespace
