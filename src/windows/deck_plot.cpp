#include "windows/deck_plot.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace windows {

namespace {

constexpr double LowestHz = 31.5;
constexpr double HighestHz = 16000.0;
// The dB axis goes in steps of this, and shows at least ±6 dB.
constexpr double StepDb = 3.0;
constexpr double LeastSpanDb = 6.0;

const QColor LeftColour(0x1f, 0x5f, 0xbf);
const QColor RightColour(0xc8, 0x32, 0x1e);

struct Tick {
    double hz;
    const char* label;
};
const Tick Ticks[] = {{31.5, "31,5"}, {63, "63"},   {125, "125"}, {250, "250"}, {500, "500"},
                      {1000, "1k"},   {2000, "2k"}, {4000, "4k"}, {8000, "8k"}, {16000, "16k"}};

QString decibels(double db) {
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const QString number = spanish.toString(std::abs(db), 'f', 0);
    return db < -0.5  ? QStringLiteral("−") + number
           : db > 0.5 ? QStringLiteral("+") + number
                      : number;
}

QString bandText(const deck::Band& band) {
    static const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    const auto db = [](double value) {
        const QString number = spanish.toString(std::abs(value), 'f', 1);
        return value < 0 ? QStringLiteral("−") + number : number;
    };
    return QStringLiteral("%1 Hz: izquierdo %2 dB, derecho %3 dB")
        .arg(spanish.toString(band.hz, 'g', 4), db(band.leftDb), db(band.rightDb));
}

}  // namespace

ResponsePlot::ResponsePlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RespuestaEnFrecuencia"));
    setAccessibleName(QStringLiteral("Respuesta en frecuencia"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(false);
}

QSize ResponsePlot::sizeHint() const {
    return {fontMetrics().horizontalAdvance(QString(60, QLatin1Char('n'))),
            fontMetrics().height() * 16};
}

QSize ResponsePlot::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QString(40, QLatin1Char('n'))),
            fontMetrics().height() * 13};
}

void ResponsePlot::setResponse(std::vector<deck::Band> bands) {
    bands_ = std::move(bands);
    double low = 0.0;
    double high = 0.0;
    QStringList lines;
    for (const deck::Band& band : bands_) {
        low = std::min({low, band.leftDb, band.rightDb});
        high = std::max({high, band.leftDb, band.rightDb});
        lines << bandText(band);
    }
    bottomDb_ = std::min(-LeastSpanDb, std::floor(low / StepDb) * StepDb);
    topDb_ = std::max(LeastSpanDb, std::ceil(high / StepDb) * StepDb);
    setAccessibleDescription(lines.join(QStringLiteral("; ")));
    update();
}

void ResponsePlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    // Room for the dB labels and the axis captions left, the frequencies and their caption
    // below, the legend above.
    const int left = metrics.horizontalAdvance(QStringLiteral("−00 dB")) + line / 2 + 4;
    const int right = metrics.horizontalAdvance(QStringLiteral("16k")) / 2 + 6;
    const int top = line + line / 2 + 4;
    const int bottom = 2 * line + 8;
    const QRectF area(left, top, width() - left - right, height() - top - bottom);
    if (area.width() < 10 || area.height() < 10) return;

    const double logLow = std::log10(LowestHz);
    const double logSpan = std::log10(HighestHz) - logLow;
    const auto xOf = [&](double hz) {
        return area.left() + (std::log10(hz) - logLow) / logSpan * area.width();
    };
    const auto yOf = [&](double db) {
        const double clamped = std::clamp(db, bottomDb_, topDb_);
        return area.bottom() - (clamped - bottomDb_) / (topDb_ - bottomDb_) * area.height();
    };

    // The grid and the labels of both axes.
    const QColor grid = palette().color(QPalette::Mid);
    const QColor text = palette().color(QPalette::Text);
    const double stepDb = (topDb_ - bottomDb_) > 24 ? 2 * StepDb : StepDb;
    for (double db = bottomDb_; db <= topDb_ + 1e-9; db += stepDb) {
        const double y = yOf(db);
        painter.setPen(QPen(grid, std::abs(db) < 1e-9 ? 1.5 : 0.5));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(text);
        painter.drawText(QRectF(0, y - line / 2.0, left - 6, line),
                         Qt::AlignRight | Qt::AlignVCenter, decibels(db) + QStringLiteral(" dB"));
    }
    for (const Tick& tick : Ticks) {
        const double x = xOf(tick.hz);
        painter.setPen(QPen(grid, 0.5));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(text);
        const QString label = QString::fromUtf8(tick.label);
        const double width = metrics.horizontalAdvance(label) + 2;
        painter.drawText(QRectF(x - width / 2, area.bottom() + 3, width, line), Qt::AlignCenter,
                         label);
    }
    painter.drawText(QRectF(area.left(), area.bottom() + line + 5, area.width(), line),
                     Qt::AlignCenter, QStringLiteral("Frecuencia (Hz)"));
    painter.setPen(QPen(text, 1));
    painter.drawRect(area);

    // The two curves, a dot at each band.
    const auto curve = [&](bool leftChannel, const QColor& colour) {
        if (bands_.empty()) return;
        QPainterPath path;
        for (std::size_t i = 0; i < bands_.size(); ++i) {
            const QPointF point(xOf(bands_[i].hz),
                                yOf(leftChannel ? bands_[i].leftDb : bands_[i].rightDb));
            if (i == 0) {
                path.moveTo(point);
            } else {
                path.lineTo(point);
            }
        }
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setBrush(colour);
        for (std::size_t i = 0; i < bands_.size(); ++i)
            painter.drawEllipse(
                QPointF(xOf(bands_[i].hz), yOf(leftChannel ? bands_[i].leftDb : bands_[i].rightDb)),
                2.5, 2.5);
    };
    painter.save();
    painter.setClipRect(area.adjusted(-3, -3, 3, 3));
    curve(true, LeftColour);
    curve(false, RightColour);
    painter.restore();

    // The legend above the plot, at its right, and the dB caption at its left.
    painter.setPen(text);
    painter.drawText(QRectF(0, 0, left + area.width() / 2, line), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Nivel (dB)"));
    const QString leftName = QStringLiteral("Izquierdo");
    const QString rightName = QStringLiteral("Derecho");
    const int swatch = line * 3 / 2;
    double x = area.right() - (metrics.horizontalAdvance(leftName) +
                               metrics.horizontalAdvance(rightName) + 2 * swatch + line + 8);
    for (const auto& [name, colour] :
         {std::pair{leftName, LeftColour}, std::pair{rightName, RightColour}}) {
        painter.setPen(QPen(colour, 2));
        painter.drawLine(QPointF(x, line / 2.0), QPointF(x + swatch - 4, line / 2.0));
        x += swatch;
        painter.setPen(text);
        const int width = metrics.horizontalAdvance(name) + 2;
        painter.drawText(QRectF(x, 0, width, line), Qt::AlignLeft | Qt::AlignVCenter, name);
        x += width + line;
    }
}

}  // namespace windows
