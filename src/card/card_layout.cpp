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
// Song lines: the largest type, and the smallest still comfortable to read on a card.
// The songs take the front's whole height at the largest type that lets them; below
// SongLegible they flow into one more column, as long as every title keeps
// MinimumTitleCharacters; then the type shrinks to SongSmallest, and what still does not
// fit goes on to the front of a second card page.
constexpr double SongLargest = 8.0;
constexpr double SongLegible = 5.75;
constexpr double SongSmallest = 4.5;
constexpr double SizeStep = 0.25;
constexpr double LineSpacing = 1.2;  // the line pitch, in ems
// Song lines are set a little tighter: a long list gets more lines, still apart.
constexpr double SongSpacing = 1.15;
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

// The text shortened with an ellipsis where it is wider than the width: its longest
// beginning that fits with the ellipsis, measured as the layout measures, so that the
// characters it promises to keep of a title are the ones that show.
QString fitted(const QString& text, double pointSize, bool bold, double width) {
    if (advance(text, pointSize, bold) <= width * WidthSlack) return text;
    const QString ellipsis(QChar(0x2026));
    qsizetype shortest = 0;
    qsizetype longest = text.size() - 1;
    while (shortest < longest) {
        const qsizetype middle = (shortest + longest + 1) / 2;
        if (advance(text.left(middle) + ellipsis, pointSize, bold) <= width * WidthSlack) {
            shortest = middle;
        } else {
            longest = middle - 1;
        }
    }
    if (shortest > 0 && text[shortest - 1].isHighSurrogate()) --shortest;
    return text.left(shortest) + ellipsis;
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

// Page, column and row of each line when columns hold rows lines: a gap at the top of a
// column is dropped, a heading never ends a column. Empty when the lines need more pages.
struct Place {
    int page;
    int column;
    int row;
};
std::vector<Place> flow(const std::vector<FlowLine>& lines, int columns, int rows, int pages = 1) {
    std::vector<Place> places;
    int page = 0;
    int column = 0;
    int row = 0;
    for (const FlowLine& line : lines) {
        if (line.kind == FlowLine::Gap && row == 0) {
            places.push_back({-1, -1, -1});
            continue;
        }
        if (row == rows || (line.kind == FlowLine::Heading && row == rows - 1)) {
            ++column;
            row = 0;
        }
        if (column == columns) {
            ++page;
            column = 0;
        }
        if (page >= pages) return {};
        places.push_back({page, column, row});
        ++row;
    }
    return places;
}

struct Measures {
    double keyWidth = 0.0;
    double lengthWidth = 0.0;
};

// Every key and every length takes the width of the widest, so the titles line up.
Measures measure(const std::vector<FlowLine>& lines, double size) {
    Measures m;
    for (const FlowLine& line : lines) {
        if (line.kind != FlowLine::Song) continue;
        m.keyWidth = std::max(m.keyWidth, advance(songKey(*line.song), size, false));
        m.lengthWidth =
            std::max(m.lengthWidth, advance(catalogue::timeText(line.song->seconds), size, false));
    }
    return m;
}

double columnWidthOf(double width, int columns) {
    return (width - (columns - 1) * ColumnGutter) / columns;
}

double titleWidthOf(const Measures& m, double columnWidth, double size) {
    const double space = size * 0.6;
    return std::max(
        0.0, columnWidth - m.lengthWidth / WidthSlack - space - m.keyWidth / WidthSlack - space);
}

// Whether every title shows whole, or at least its first MinimumTitleCharacters and
// an ellipsis, in columns of that many at that size.
bool titlesKeep(const std::vector<FlowLine>& lines, double width, int columns, double size) {
    const double titleWidth =
        titleWidthOf(measure(lines, size), columnWidthOf(width, columns), size);
    for (const FlowLine& line : lines) {
        if (line.kind != FlowLine::Song) continue;
        const QString title = songTitle(*line.song);
        if (advance(title, size, false) <= titleWidth * WidthSlack) continue;
        const QString least = title.left(MinimumTitleCharacters) + QChar(0x2026);
        if (advance(least, size, false) > titleWidth * WidthSlack) return false;
    }
    return true;
}

int rowsAt(double height, double size) {
    return std::max(1, static_cast<int>(std::floor(height / (size * SongSpacing) + 1e-9)));
}

struct FrontChoice {
    int columns = 1;
    int rows = 1;
    double size = SongLargest;
    int pages = 1;
};

// The largest size from largest down to smallest at which the lines fit the columns of
// one page and, past one column, every title keeps its characters; 0 when none does.
double fittingSongSize(const std::vector<FlowLine>& lines, const QSizeF& area, int columns,
                       double largest, double smallest) {
    for (double size = largest; size >= smallest - 1e-9; size -= SizeStep) {
        if (flow(lines, columns, rowsAt(area.height(), size)).empty()) continue;
        if (columns == 1 || titlesKeep(lines, area.width(), columns, size)) return size;
    }
    return 0.0;
}

FrontChoice chooseColumns(const std::vector<FlowLine>& lines, const QSizeF& area) {
    int allowed = 1;
    for (int columns = 1; columns <= MostColumns; ++columns) {
        // Titles only get shorter as the type grows: at the smallest legible type they
        // keep the most.
        if (columns > 1 && !titlesKeep(lines, area.width(), columns, SongLegible)) break;
        allowed = columns;
        const double size = fittingSongSize(lines, area, columns, SongLargest, SongLegible);
        if (size > 0.0) return {columns, rowsAt(area.height(), size), size, 1};
    }
    // A smaller type, in no more columns than keep the titles readable.
    const double size = fittingSongSize(lines, area, allowed, SongLegible - SizeStep, SongSmallest);
    if (size > 0.0) return {allowed, rowsAt(area.height(), size), size, 1};
    // Past that, as many card pages as the songs need at the legible type.
    const int rows = rowsAt(area.height(), SongLegible);
    int pages = 2;
    while (flow(lines, allowed, rows, pages).empty()) ++pages;
    return {allowed, rows, SongLegible, pages};
}

void layOutFront(const CardContent& content, CardLayout& layout) {
    const QRectF area = layout.front.adjusted(Inset, Inset, -Inset, -Inset);
    const double titleSize =
        fittingSize(content.title, true, area.width(), TitleLargest, TitleSmallest);
    const QRectF titleRect(area.left(), area.top(), area.width(), titleSize * LineSpacing);

    const QRectF songs = area.adjusted(0, titleRect.height() + TitleGap, 0, 0);
    const std::vector<FlowLine> lines = flowLines(content);
    const FrontChoice choice = chooseColumns(lines, songs.size());
    const double size = choice.size;
    const double pitch = size * SongSpacing;
    const double columnWidth = columnWidthOf(songs.width(), choice.columns);
    layout.songPointSize = size;
    layout.pages = choice.pages;
    for (int c = 0; c < choice.columns; ++c) {
        layout.columns.emplace_back(songs.left() + c * (columnWidth + ColumnGutter), songs.top(),
                                    columnWidth, choice.rows * pitch);
    }
    for (int page = 0; page < choice.pages; ++page) {
        const QString title = page == 0 ? content.title
                                        : QStringLiteral("%1 (sigue, %2 de %3)")
                                              .arg(content.title)
                                              .arg(page + 1)
                                              .arg(choice.pages);
        CardText line = textLine(Panel::Front, titleRect, title, titleSize, true);
        line.page = page;
        layout.texts.push_back(line);
    }

    const Measures m = measure(lines, size);
    const double space = size * 0.6;
    const std::vector<Place> places = flow(lines, choice.columns, choice.rows, choice.pages);
    auto put = [&layout](CardText text, int page) {
        text.page = page;
        layout.texts.push_back(std::move(text));
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FlowLine& line = lines[i];
        const Place& place = places[i];
        if (line.kind == FlowLine::Gap || place.column < 0) continue;
        const QRectF row(layout.columns[static_cast<std::size_t>(place.column)].left(),
                         songs.top() + place.row * pitch, columnWidth, pitch);
        if (line.kind == FlowLine::Heading) {
            put(textLine(Panel::Front, row, line.side->name, size, true), place.page);
            continue;
        }
        const QRectF key(row.left(), row.top(), m.keyWidth / WidthSlack, pitch);
        const QRectF length(row.right() - m.lengthWidth / WidthSlack, row.top(),
                            m.lengthWidth / WidthSlack, pitch);
        const QRectF title(key.right() + space, row.top(),
                           std::max(0.0, length.left() - space - key.right() - space), pitch);
        put(textLine(Panel::Front, key, songKey(*line.song), size, false), place.page);
        if (!songTitle(*line.song).isEmpty())
            put(textLine(Panel::Front, title, songTitle(*line.song), size, false), place.page);
        put(textLine(Panel::Front, length, catalogue::timeText(line.song->seconds), size, false,
                     true),
            place.page);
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
