#pragma once
// The card drawn onto a page: a PDF file, a printer, or an image for the preview. Text
// stays text (the PDF embeds the font), so the card prints sharp at any resolution.

#include <QImage>
#include <QPointF>
#include <QString>

#include "card/card_layout.h"

class QPainter;
class QPrinter;

namespace card {

// Where the card's top left corner sits on a page, from the paper's corner: inside the
// printable area of every common printer.
inline constexpr double PageOffsetMillimetres = 15.0;

// The lines and texts of one card page, the card's corner at origin (device pixels), at
// the device's pixels per point.
void paintCard(QPainter& painter, const CardLayout& layout, QPointF origin, double pixelsPerPoint,
               int page = 0);

// An A4 page for each card page, the card at its true size, written whole or not at
// all. Returns why the file could not be written, in Spanish; empty on success.
QString writeCardPdf(const CardLayout& layout, const QString& fileName);

// The printer's paper with the card at its true size; the printer has been set up by
// its dialog. False when the printer cannot start.
bool printCard(const CardLayout& layout, QPrinter& printer);

// The card alone, on white, with a small margin, at the resolution given; a second card
// page below the first.
QImage cardImage(const CardLayout& layout, int dotsPerInch);

}  // namespace card
