#include "card/card_painter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>

#include "base/whole_file.h"

namespace card {

namespace {

constexpr double LineWidth = 0.4;    // points: the cut outline and the folds
constexpr double ImageMargin = 4.0;  // points round the card in the preview
constexpr int PdfResolution = 1200;

QRectF scaled(const QRectF& rect, QPointF origin, double pixelsPerPoint) {
    return {origin.x() + rect.x() * pixelsPerPoint, origin.y() + rect.y() * pixelsPerPoint,
            rect.width() * pixelsPerPoint, rect.height() * pixelsPerPoint};
}

// Paints on a page-sized device, each card page at its offset from the paper's corner
// of a page of its own.
bool paintOnPages(QPainter& painter, QPagedPaintDevice& device, const CardLayout& layout,
                  int resolution) {
    const double pixelsPerPoint = resolution / PointsPerInch;
    const double offset = PageOffsetMillimetres / MillimetresPerInch * resolution;
    for (int page = 0; page < layout.pages; ++page) {
        if (page > 0 && !device.newPage()) return false;
        paintCard(painter, layout, QPointF(offset, offset), pixelsPerPoint, page);
    }
    return painter.end();
}

}  // namespace

void paintCard(QPainter& painter, const CardLayout& layout, QPointF origin, double pixelsPerPoint,
               int page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(Qt::black);
    const QColor guide(128, 128, 128);

    // Cut along the outline, fold along the dashes.
    QPen cut(guide, LineWidth * pixelsPerPoint);
    painter.setPen(cut);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(scaled(layout.card, origin, pixelsPerPoint));
    QPen fold = cut;
    fold.setStyle(Qt::DashLine);
    painter.setPen(fold);
    for (const QLineF& line : layout.folds) {
        painter.drawLine(origin + line.p1() * pixelsPerPoint, origin + line.p2() * pixelsPerPoint);
    }

    painter.setPen(ink);
    for (const CardText& text : layout.texts) {
        if (text.text.isEmpty() || text.page != page) continue;
        painter.setFont(cardFont(text.pointSize, text.bold));
        const Qt::Alignment align =
            Qt::AlignVCenter | (text.alignRight ? Qt::AlignRight : Qt::AlignLeft);
        painter.drawText(scaled(text.rect, origin, pixelsPerPoint),
                         static_cast<int>(align) | Qt::TextSingleLine, text.text);
    }
    painter.restore();
}

QString writeCardPdf(const CardLayout& layout, const QString& fileName) {
    // Drawn in memory and written in one go, so that a disk that refuses bytes half-way
    // leaves no half card behind, and the reason is ours to tell.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(PdfResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(layout.title);
        writer.setCreator(QStringLiteral("Grabeta"));
        QPainter painter;
        if (!painter.begin(&writer) || !paintOnPages(painter, writer, layout, writer.resolution()))
            return QStringLiteral("no se ha podido dibujar la carátula");
    }
    return files::writeWhole(fileName, pdf.data(), files::MissingFolder::Refuse);
}

bool printCard(const CardLayout& layout, QPrinter& printer) {
    // The page's corner is the paper's corner, whatever margins the printer keeps.
    printer.setFullPage(true);
    printer.setDocName(layout.title);
    printer.setCreator(QStringLiteral("Grabeta"));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    return paintOnPages(painter, printer, layout, printer.resolution());
}

QImage cardImage(const CardLayout& layout, int dotsPerInch) {
    const double pixelsPerPoint = dotsPerInch / PointsPerInch;
    const double pageHeight = layout.card.height() + ImageMargin;
    const QSizeF size =
        QSizeF(layout.card.width() + 2 * ImageMargin, layout.pages * pageHeight + ImageMargin) *
        pixelsPerPoint;
    QImage image(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())), QImage::Format_RGB32);
    // The fonts' point sizes turn into pixels at this resolution.
    const int dotsPerMetre =
        static_cast<int>(std::lround(dotsPerInch * 1000.0 / MillimetresPerInch));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int page = 0; page < layout.pages; ++page) {
        paintCard(painter, layout,
                  QPointF(ImageMargin, ImageMargin + page * pageHeight) * pixelsPerPoint,
                  pixelsPerPoint, page);
    }
    return image;
}

}  // namespace card
