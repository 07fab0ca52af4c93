// The embedded pictures: every one draws cleanly at any pixel ratio, the digits show their
// digit, the disc frames turn clockwise, and a contact sheet is left in the build tree for
// people to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

#include "windows/svg_picture.h"

namespace {

using windows::designSize;
using windows::pictureNames;
using windows::renderPicture;

// Collects what Qt's SVG module complains about (unresolved gradients, unsupported
// elements): such a picture still draws, only wrongly.
class SvgWarnings {
  public:
    // Sets current before installing the handler, because a message may arrive as soon as the
    // handler is in place. The old handler is kept for forwarding and for the destructor. There is
    // a single current slot, so one collector at a time may be alive.
    SvgWarnings() {
        current = this;
        previous = qInstallMessageHandler(&SvgWarnings::handle);
    }
    // Puts the old handler back before clearing current, the reverse of construction.
    ~SvgWarnings() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList messages;

  private:
    // Static because Qt takes a plain function pointer; current leads it back to the live object.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        // The category may be null, so it is tested first. The prefix match also takes in
        // sub-categories below qt.svg.
        if (current && context.category && QByteArray(context.category).startsWith("qt.svg")) {
            current->messages << text;
        }
        // Passes the message on whether or not it was collected, so test output loses nothing.
        if (current && current->previous) current->previous(type, context, text);
    }
    static inline SvgWarnings* current = nullptr;
    QtMessageHandler previous = nullptr;
};

// Converts to straight, unpremultiplied ARGB so that the colour thresholds in isBlueInk see
// unscaled channel values.
QImage imageOf(const QString& name, QSize size, qreal ratio = 1.0) {
    return renderPicture(name, size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

int distinctColours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
    }
    return int(seen.size());
}

// Blue must lead red by more than 80 on a nearly opaque pixel: red 40 with blue 200 passes, while
// any grey has a lead of 0 and fails. Faint antialiased edges fail on alpha.
bool isBlueInk(QRgb p) {
    return qAlpha(p) > 200 && qBlue(p) - qRed(p) > 80;
}

TEST(SvgPicture, TheWindowsFindEveryPictureTheyShow) {
    const QStringList names = pictureNames();
    QStringList needed = {"colon",     "dash",         "cassette",  "banner",
                          "startup",   "icon",         "deco_cd",   "deco_cassette",
                          "deco_wave", "deco_speaker", "deco_note", "deco_meter"};
    for (int i = 0; i < 10; ++i) needed << QStringLiteral("digit%1").arg(i);
    for (int i = 0; i < 4; ++i) needed << QStringLiteral("disc%1").arg(i);
    for (const QString& name : needed) EXPECT_TRUE(names.contains(name)) << name.toStdString();
}

TEST(SvgPicture, EachIsDrawnForTheSizeOfItsPictureBox) {
    const struct {
        const char* name;
        QSize size;
    } cases[] = {{"digit0", {25, 25}},   {"digit9", {25, 25}},     {"colon", {10, 10}},
                 {"dash", {25, 25}},     {"disc0", {32, 32}},      {"disc3", {32, 32}},
                 {"cassette", {33, 23}}, {"banner", {178, 31}},    {"startup", {320, 240}},
                 {"deco_cd", {32, 32}},  {"deco_wave", {181, 34}}, {"deco_meter", {180, 25}}};
    for (const auto& c : cases) EXPECT_EQ(designSize(c.name), c.size) << c.name;
}

TEST(SvgPicture, EveryPictureDrawsCleanlyAtEachPixelRatio) {
    for (const QString& name : pictureNames()) {
        const QSize logical = designSize(name);
        // An empty design size would make renderPicture return a null pixmap, so the test stops
        // here with the name of the picture.
        ASSERT_FALSE(logical.isEmpty()) << name.toStdString();
        for (qreal ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(name).arg(ratio).toStdString());
            // Must exist before the render to catch its complaints; a fresh one per ratio ties
            // them to the traced name and ratio.
            SvgWarnings warnings;
            const QPixmap pixmap = renderPicture(name, logical, ratio);
            ASSERT_FALSE(pixmap.isNull());
            // Fractional ratios round: a side of 25 at 1.5 is 37.5, so 38 pixels. Dividing back
            // gives 25.33, which is why the logical size below is rounded before it is compared.
            EXPECT_EQ(pixmap.size(), (QSizeF(logical) * ratio).toSize());
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio);
            EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), logical);
            // A blank pixmap has one colour throughout, so a second one shows that something was
            // painted.
            EXPECT_GE(distinctColours(pixmap.toImage()), 2) << "nothing drawn";
            EXPECT_TRUE(warnings.messages.isEmpty()) << warnings.messages.join('\n').toStdString();
        }
    }
}

TEST(SvgPicture, AWiderBoxCentresThePictureAndLeavesTheSidesClear) {
    // The 32 x 32 design keeps its scale in this box and starts at (96 - 32) / 2 = 32, filling
    // columns 32 to 63. Columns 31 and 64 are thus the nearest that must stay clear.
    const QImage image = imageOf("disc0", {96, 32});
    auto columnIsClear = [&](int x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qAlpha(image.pixel(x, y)) != 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(columnIsClear(0));
    EXPECT_TRUE(columnIsClear(31));
    EXPECT_TRUE(columnIsClear(64));
    EXPECT_TRUE(columnIsClear(95));
    EXPECT_FALSE(columnIsClear(48));
    EXPECT_NE(qAlpha(image.pixel(48, 2)), 0);  // the disc reaches the top and bottom
    EXPECT_NE(qAlpha(image.pixel(48, 29)), 0);
}

TEST(SvgPicture, UnknownNamesAndEmptySizesGiveNoPixmap) {
    EXPECT_TRUE(renderPicture("no_such_picture", {25, 25}, 1.0).isNull());
    EXPECT_TRUE(renderPicture("", {25, 25}, 1.0).isNull());
    EXPECT_TRUE(renderPicture("digit0", {0, 25}, 1.0).isNull());
    EXPECT_TRUE(renderPicture("digit0", {25, 25}, 0.0).isNull());
    EXPECT_TRUE(designSize("no_such_picture").isEmpty());
}

// Each digit image lights exactly the segments of its digit, so that the clock reads right.
TEST(SvgPicture, EachDigitShowsItsOwnSegments) {
    // Segment centres in the 25 x 25 design, in the order a b c d e f g (top, upper right,
    // lower right, bottom, lower left, upper left, middle).
    const QPointF centres[7] = {{12.5, 4.5}, {18.0, 8.5}, {18.0, 16.5}, {12.5, 20.5},
                                {7.0, 16.5}, {7.0, 8.5},  {12.5, 12.5}};
    const char* lit[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                           "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    // Used as the pixel ratio, giving a 100 x 100 image; the centre of segment a, (12.5, 4.5),
    // lands on pixel (50, 18).
    const int scale = 4;
    for (int digit = 0; digit < 10; ++digit) {
        const QImage image = imageOf(QStringLiteral("digit%1").arg(digit), {25, 25}, scale);
        for (int s = 0; s < 7; ++s) {
            const QPoint at = (centres[s] * scale).toPoint();
            // Unlit segments are checked too: digit 1 is "bc", so b must be blue and a must not.
            const bool expected = std::strchr(lit[digit], 'a' + s) != nullptr;
            EXPECT_EQ(isBlueInk(image.pixel(at)), expected)
                << "digit " << digit << ", segment " << char('a' + s);
        }
    }
}

// Frame k has its pointer a quarter turn further clockwise than frame k - 1.
TEST(SvgPicture, TheDiscFramesTurnClockwiseFromTwelveOClock) {
    // Image y grows downwards, so (0, -1) is twelve o'clock and (1, 0) three o'clock.
    const QPointF expectedDirection[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int frame = 0; frame < 4; ++frame) {
        const QImage image = imageOf(QStringLiteral("disc%1").arg(frame), {64, 64});
        QPointF sum;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Blue ink within 14 pixels of the centre is ignored, leaving the outer part of
                // the pointer to give the direction.
                if (isBlueInk(image.pixel(x, y)) && std::hypot(x - 32.0, y - 32.0) > 14) {
                    sum += QPointF(x - 32.0, y - 32.0);
                    ++count;
                }
            }
        }
        // Also guards the division by count below.
        ASSERT_GT(count, 20) << "frame " << frame;
        const QPointF centroid = sum / count;
        const double length = std::hypot(centroid.x(), centroid.y());
        // Ink spread evenly round the disc would average out near the centre; a long mean vector
        // means it lies to one side.
        EXPECT_GT(length, 10) << "frame " << frame;
        // A cosine above 0.95 allows about 18 degrees of error; a frame a quarter turn off would
        // score near 0.
        EXPECT_GT(QPointF::dotProduct(centroid / length, expectedDirection[frame]), 0.95)
            << "frame " << frame;
    }
}

TEST(SvgPicture, TheWindowIconOffersTheDesktopSizes) {
    const QIcon icon = windows::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int side : {16, 32, 48, 64, 128}) {
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    }
}

// Lays every picture out on one sheet, name below picture, at the given scale.
QImage contactSheet(int scale) {
    const int width = 760 * scale;
    const int gap = 12 * scale;
    const int label = 16 * scale;
    struct Place {
        QString name;
        QPoint at;
    };
    QList<Place> places;
    QPoint cursor(gap, gap);
    int rowHeight = 0;
    for (const QString& name : pictureNames()) {
        const QSize size = designSize(name) * scale;
        // Narrow pictures still get 100 units, leaving room for their names.
        const int cell = std::max(size.width(), 100 * scale);
        // At scale 1 the limit is 748, so six cells of 100 fit: the sixth ends at 672 and a
        // seventh would end at 784. The finished row's height is used before it is reset.
        if (cursor.x() + cell > width - gap) {
            cursor = QPoint(gap, cursor.y() + rowHeight + label + gap);
            rowHeight = 0;
        }
        places.append({name, cursor});
        cursor.rx() += cell + gap;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The height is known only once the last row has been laid out, hence two passes. A new QImage
    // has undefined pixels and needs the fill.
    QImage sheet(width, cursor.y() + rowHeight + label + gap, QImage::Format_ARGB32);
    sheet.fill(QColor(0xef, 0xef, 0xef));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11 * scale);
    painter.setFont(font);
    for (const Place& place : places) {
        QPixmap pixmap = renderPicture(place.name, designSize(place.name), scale);
        // Without this the painter would shrink the pixmap by its ratio, undoing the enlargement
        // at scale 4.
        pixmap.setDevicePixelRatio(1);
        painter.drawPixmap(place.at, pixmap);
        // The y given to drawText is the baseline, placed 12 units below the picture within the 16
        // reserved for the label.
        painter.drawText(place.at + QPoint(0, pixmap.height() + 12 * scale), place.name);
    }
    return sheet;
}

TEST(SvgPicture, ContactSheetIsWrittenToTheBuildTree) {
    const QString folder = QCoreApplication::applicationDirPath();
    EXPECT_TRUE(contactSheet(1).save(folder + "/pictures.png"));
    EXPECT_TRUE(contactSheet(4).save(folder + "/pictures@4x.png"));
}

}  // namespace
