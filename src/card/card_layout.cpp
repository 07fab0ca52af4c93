#include "card/card_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "catalogue/time_values.h"

namespace card {

namespace {

constexpr double Inset = 6.0;  // from the cut and fold lines
constexpr double TitleLargest = 11.0;
constexpr double TitleSmallest = 7.0;
constexpr double SpineLargest = 9.0;
constexpr double SpineSmallest = 5.0;
constexpr double FlapLargest = 7.0;
constexpr double FlapSmallest = 4.5;
constexpr double TitleGap = 3.0;
// Song lines: the largest type, and the smallest still comfortable to read on a card;
// below it the songs flow into one more column before the type shrinks further.
constexpr double SongLargest = 8.0;
constexpr double SongLegible = 5.75;
constexpr double LineSpacing = 1.2;  // the line pitch, in ems
constexpr double ColumnGutter = 7.0;
constexpr int MostColumns = 4;
// Metrics are taken at ten times the size, so the hinting of small sizes does not bend them.
constexpr double MeasureScale = 10.0;
// What a printer's or PDF viewer's rasteriser may add to a measured width.
constexpr double WidthSlack = 0.98;

double points(double inches) {
    return inches * PointsPerInch;
}

const QImage& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = static_cast<int>(
            std::lround(PointsPerInch * MeasureScale * 1000.0 / MillimetresPerInch));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

QFontMetricsF metrics(double pointSize, bool bold) {
    return QFontMetricsF(cardFont(pointSize, bold), &measuringDevice());
}

double advance(const QString& text, double pointSize, bool bold) {
    return metrics(pointSize, bold).horizontalAdvance(text) / MeasureScale;
}

// The text shortened with an ellipsis where it is wider than the width.
QString fitted(const QString& text, double pointSize, bool bold, double width) {
    if (advance(text, pointSize, bold) <= width * WidthSlack) return text;
    return metrics(pointSize, bold)
        .elidedText(text, Qt::ElideRight, width * WidthSlack * MeasureScale);
}

// The largest size, in quarter points, at which the text takes one line of the width; the
// smallest size (and an ellipsis) when none does.
double fittingSize(const QString& text, bool bold, double width, double largest, double smallest) {
    for (double size = largest; size > smallest; size -= 0.25) {
        if (advance(text, size, bold) <= width * WidthSlack) return size;
    }
    return smallest;
}

CardText textLine(Panel panel, const QRectF& rect, const QString& text, double size, bool bold,
                  bool alignRight = false) {
    const QString shown = fitted(text, size, bold, rect.width());
    return {panel, rect, shown, size, bold, alignRight, advance(shown, size, bold)};
}

// One line of the front's flow: a side's heading, a song, or the gap between the sides.
struct FlowLine {
    enum Kind { Heading, Song, Gap } kind;
    const CardSide* side;
    const CardSong* song;
};

std::vector<FlowLine> flowLines(const CardContent& content) {
    std::vector<FlowLine> lines;
    for (const CardSide* side : {&content.sideA, &content.sideB}) {
        if (!lines.empty()) lines.push_back({FlowLine::Gap, side, nullptr});
        lines.push_back({FlowLine::Heading, side, nullptr});
        for (const CardSong& song : side->songs) lines.push_back({FlowLine::Song, side, &song});
    }
    return lines;
}

// Row and column of each line when columns hold rows lines: a gap at the top of a column
// is dropped, a heading never ends a column. Empty when the lines need more columns.
struct Place {
    int column;
    int row;
};
std::vector<Place> flow(const std::vector<FlowLine>& lines, int columns, int rows) {
    std::vector<Place> places;
    int column = 0;
    int row = 0;
    for (const FlowLine& line : lines) {
        if (line.kind == FlowLine::Gap && row == 0) {
            places.push_back({-1, -1});
            continue;
        }
        if (row == rows || (line.kind == FlowLine::Heading && row == rows - 1)) {
            ++column;
            row = 0;
        }
        if (column >= columns) return {};
        places.push_back({column, row});
        ++row;
    }
    return places;
}

struct FrontChoice {
    int columns = 1;
    int rows = 1;
    double size = 0.0;
};

FrontChoice chooseColumns(const std::vector<FlowLine>& lines, double height) {
    FrontChoice best;
    for (int columns = 1; columns <= MostColumns; ++columns) {
        int rows = std::max<int>(1, static_cast<int>((lines.size() + columns - 1) / columns));
        while (flow(lines, columns, rows).empty()) ++rows;
        const double size = std::min(SongLargest, height / (rows * LineSpacing));
        if (size > best.size) best = {columns, rows, size};
        if (size >= SongLegible) break;
    }
    // Quarter points, so the type sizes on the card are few and even.
    best.size = std::floor(best.size * 4.0) / 4.0;
    return best;
}

void layOutFront(const CardContent& content, CardLayout& layout) {
    const QRectF area = layout.front.adjusted(Inset, Inset, -Inset, -Inset);
    const double titleSize =
        fittingSize(content.title, true, area.width(), TitleLargest, TitleSmallest);
    const QRectF titleRect(area.left(), area.top(), area.width(), titleSize * LineSpacing);
    layout.texts.push_back(textLine(Panel::Front, titleRect, content.title, titleSize, true));

    const QRectF songs = area.adjusted(0, titleRect.height() + TitleGap, 0, 0);
    const std::vector<FlowLine> lines = flowLines(content);
    const FrontChoice choice = chooseColumns(lines, songs.height());
    const double size = choice.size;
    const double pitch = size * LineSpacing;
    const double columnWidth =
        (songs.width() - (choice.columns - 1) * ColumnGutter) / choice.columns;
    layout.songPointSize = size;
    for (int c = 0; c < choice.columns; ++c) {
        layout.columns.emplace_back(songs.left() + c * (columnWidth + ColumnGutter), songs.top(),
                                    columnWidth, choice.rows * pitch);
    }

    // Every key and every length takes the width of the widest, so the titles line up.
    double keyWidth = 0.0;
    double lengthWidth = 0.0;
    for (const FlowLine& line : lines) {
        if (line.kind != FlowLine::Song) continue;
        keyWidth = std::max(keyWidth, advance(songKey(*line.song), size, false));
        lengthWidth =
            std::max(lengthWidth, advance(catalogue::timeText(line.song->seconds), size, false));
    }
    const double space = size * 0.6;
    const std::vector<Place> places = flow(lines, choice.columns, choice.rows);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FlowLine& line = lines[i];
        if (line.kind == FlowLine::Gap || places[i].column < 0) continue;
        const QRectF row(layout.columns[static_cast<std::size_t>(places[i].column)].left(),
                         songs.top() + places[i].row * pitch, columnWidth, pitch);
        if (line.kind == FlowLine::Heading) {
            layout.texts.push_back(textLine(Panel::Front, row, line.side->name, size, true));
            continue;
        }
        const QRectF key(row.left(), row.top(), keyWidth / WidthSlack, pitch);
        const QRectF length(row.right() - lengthWidth / WidthSlack, row.top(),
                            lengthWidth / WidthSlack, pitch);
        const QRectF title(key.right() + space, row.top(),
                           std::max(0.0, length.left() - space - key.right() - space), pitch);
        layout.texts.push_back(textLine(Panel::Front, key, songKey(*line.song), size, false));
        if (!songTitle(*line.song).isEmpty())
            layout.texts.push_back(
                textLine(Panel::Front, title, songTitle(*line.song), size, false));
        layout.texts.push_back(textLine(
            Panel::Front, length, catalogue::timeText(line.song->seconds), size, false, true));
    }
}

// The spine: the title, and the tape at the right, one line between the folds.
void layOutSpine(const CardContent& content, CardLayout& layout) {
    const QRectF area = layout.spine.adjusted(Inset, 0, -Inset, 0);
    const QString tape = tapeText(content.tapeSeconds);
    const double tapeSize = 6.0;
    const double tapeWidth = advance(tape, tapeSize, false) / WidthSlack;
    const QRectF tapeRect(area.right() - tapeWidth, area.top(), tapeWidth, area.height());
    const QRectF titleRect(area.left(), area.top(), area.width() - tapeWidth - 2 * Inset,
                           area.height());
    const double titleSize =
        fittingSize(content.title, true, titleRect.width(), SpineLargest, SpineSmallest);
    layout.texts.push_back(textLine(Panel::Spine, titleRect, content.title, titleSize, true));
    layout.texts.push_back(textLine(Panel::Spine, tapeRect, tape, tapeSize, false, true));
}

// The back flap: each side's songs, total and free time.
void layOutFlap(const CardContent& content, CardLayout& layout) {
    const QRectF area = layout.flap.adjusted(Inset, Inset * 0.5, -Inset, -Inset * 0.5);
    const QString lines[] = {sideSummary(content.sideA), sideSummary(content.sideB)};
    double size = FlapLargest;
    for (const QString& line : lines)
        size = std::min(size, fittingSize(line, false, area.width(), FlapLargest, FlapSmallest));
    const double pitch = area.height() / 2;
    for (int i = 0; i < 2; ++i) {
        const QRectF rect(area.left(), area.top() + i * pitch, area.width(), pitch);
        layout.texts.push_back(textLine(Panel::Flap, rect, lines[i], size, false));
    }
}

}  // namespace

QFont cardFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // The same shapes at every resolution: the preview, the printer and the PDF agree.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

const QRectF& CardLayout::panelRect(Panel panel) const {
    switch (panel) {
        case Panel::Spine:
            return spine;
        case Panel::Flap:
            return flap;
        case Panel::Front:
            break;
    }
    return front;
}

CardLayout layOutCard(const CardContent& content) {
    CardLayout layout;
    layout.title = content.title;
    const double width = points(CardWidthInches);
    const double front = points(FrontHeightInches);
    const double spine = points(SpineHeightInches);
    const double flap = points(FlapHeightInches);
    layout.card = QRectF(0, 0, width, front + spine + flap);
    layout.front = QRectF(0, 0, width, front);
    layout.spine = QRectF(0, front, width, spine);
    layout.flap = QRectF(0, front + spine, width, flap);
    layout.folds = {QLineF(0, front, width, front), QLineF(0, front + spine, width, front + spine)};
    layOutFront(content, layout);
    layOutSpine(content, layout);
    layOutFlap(content, layout);
    return layout;
}

}  // namespace card
