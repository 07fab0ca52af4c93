#pragma once
// Where every text of the cassette card stands, in points (1/72 inch) from the card's
// top left corner. The card is an unfolded three-panel J-card: the front panel that shows
// through the case, the spine and the back flap, stacked from top to bottom, every text
// reading across the card's width.

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <vector>

#include "card/card_content.h"

namespace card {

// The usual three-panel J-card of cassette duplicators' templates: 4 1/16 in across
// (the case's inner length), a 2 1/2 in front panel, a 1/2 in spine and a 5/8 in back
// flap; 103.2 mm by 63.5, 12.7 and 15.9 mm.
inline constexpr double PointsPerInch = 72.0;
inline constexpr double MillimetresPerInch = 25.4;
inline constexpr double CardWidthInches = 4.0625;
inline constexpr double FrontHeightInches = 2.5;
inline constexpr double SpineHeightInches = 0.5;
inline constexpr double FlapHeightInches = 0.625;

enum class Panel { Front, Spine, Flap };

// Of every song title the card shows at least this many characters, or the whole title.
inline constexpr int MinimumTitleCharacters = 14;

struct CardText {
    Panel panel = Panel::Front;
    QRectF rect;  // the text stays inside it
    QString text;
    double pointSize = 0.0;
    bool bold = false;
    bool alignRight = false;
    double advance = 0.0;  // the text's width at its size
    int page = 0;          // the card page it is on: songs that do not fit go on to a second card
};

struct CardLayout {
    QRectF card;
    QRectF front;
    QRectF spine;
    QRectF flap;
    std::vector<QLineF> folds;  // between front and spine, between spine and flap
    std::vector<CardText> texts;
    // The front's song columns: side A, then side B, flow through them top to bottom, on
    // every page alike.
    std::vector<QRectF> columns;
    double songPointSize = 0.0;
    // Card pages: one, unless the songs would need a type too small to read or titles
    // cut shorter than MinimumTitleCharacters; then the front of a second card, and so
    // on, goes on with them.
    int pages = 1;
    QString title;  // for the document's properties

    const QRectF& panelRect(Panel panel) const;
};

CardLayout layOutCard(const CardContent& content);

// The card's font at a size in points; bold for titles and headings. The same font
// measures the layout and draws it.
QFont cardFont(double pointSize, bool bold);

}  // namespace card
