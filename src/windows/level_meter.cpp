#include "windows/level_meter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "windows/picture_box.h"
#include "windows/svg_picture.h"

namespace windows {

namespace {

// The meter picture's drawing: 180 x 25 units, two rows of 27 segments.
constexpr double DesignWidth = 180.0;
constexpr double DesignHeight = 25.0;
constexpr int Segments = 27;
constexpr double FirstX = 15.0;
constexpr double Pitch = 6.2;
constexpr double SegmentWidth = 4.8;
constexpr double SegmentHeight = 7.5;
constexpr double Corner = 0.8;
constexpr std::array<double, 2> RowY{4.0, 13.5};

// The level from which each segment lights: green up to -8, yellow to -3, red above.
constexpr std::array<double, Segments> Thresholds{-48, -42, -38, -35, -32, -29,  -26, -24,  -22,
                                                  -20, -18, -16, -14, -12, -10,  -9,  -8,   -7,
                                                  -6,  -5,  -4,  -3,  -2,  -1.5, -1,  -0.5, -0.1};
constexpr int Greens = 17;
constexpr int Yellows = 5;

QColor lit(int segment) {
    if (segment < Greens) return {0x39, 0xd3, 0x53};
    if (segment < Greens + Yellows) return {0xf4, 0xd0, 0x3f};
    return {0xff, 0x4b, 0x3e};
}

QColor unlit(int segment) {
    if (segment < Greens) return {0x1d, 0x47, 0x28};
    if (segment < Greens + Yellows) return {0x4d, 0x43, 0x20};
    return {0x4d, 0x24, 0x20};
}

double decibels(double fraction) {
    return fraction > 0.0 ? 20.0 * std::log10(fraction) : -std::numeric_limits<double>::infinity();
}

QString channelText(const QString& side, double fraction) {
    if (fraction <= 0.0) return side + QStringLiteral(" en silencio");
    QString number = QString::number(decibels(fraction), 'f', 1);
    number.replace(QLatin1Char('.'), QLatin1Char(','));
    number.replace(QLatin1Char('-'), QChar(0x2212));
    return side + QLatin1Char(' ') + number + QStringLiteral(" dBFS");
}

std::int64_t monotonicMs() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    return since.elapsed();
}

}  // namespace

LevelMeter::LevelMeter(PictureWidget& box, Sources sources, std::function<std::int64_t()> nowMs)
    : QObject(&box),
      box_(box),
      sources_(std::move(sources)),
      nowMs_(nowMs ? std::move(nowMs) : std::function<std::int64_t()>(monotonicMs)) {
    timer_.setInterval(PollMs);
    connect(&timer_, &QTimer::timeout, this, &LevelMeter::poll);
}

void LevelMeter::wake() {
    if (timer_.isActive() || !sources_.wanted || !sources_.wanted()) return;
    poll();
}

int LevelMeter::segmentsLit(double db) {
    return int(
        std::count_if(Thresholds.begin(), Thresholds.end(), [db](double t) { return db >= t; }));
}

QString LevelMeter::describe(const cdaudio::OutputPeaks& peaks) {
    return channelText(QStringLiteral("Izquierdo"), peaks.left) + QStringLiteral(", ") +
           channelText(QStringLiteral("derecho"), peaks.right);
}

void LevelMeter::poll() {
    const std::optional<cdaudio::OutputPeaks> peaks =
        sources_.wanted && sources_.wanted() && sources_.peaks ? sources_.peaks() : std::nullopt;
    if (!peaks) {
        rest();
        return;
    }
    const std::int64_t now = nowMs_();
    if (!showing_) {
        picture_ = box_.pictureName();
        channels_ = {};
        lastMs_ = now;
        showing_ = true;
    }
    const double fall = FallDbPerSecond * double(now - lastMs_) / 1000.0;
    lastMs_ = now;
    const std::array<double, 2> readings{peaks->left, peaks->right};
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        Channel& channel = channels_[c];
        const double db = std::max(FloorDb, decibels(readings[c]));
        channel.levelDb = std::max(db, channel.levelDb - fall);
        if (db >= channel.heldDb) {
            channel.heldDb = db;
            channel.heldAtMs = now;
        } else if (now - channel.heldAtMs > HoldMs) {
            channel.heldDb = std::max(channel.levelDb, channel.heldDb - fall);
        }
    }
    draw();
    box_.setAccessibleDescription(describe(*peaks));
    if (!timer_.isActive()) timer_.start();
}

void LevelMeter::rest() {
    timer_.stop();
    if (!showing_) return;
    showing_ = false;
    ground_ = QPixmap();
    box_.showPicture(picture_);
}

void LevelMeter::draw() {
    const qreal ratio = box_.devicePixelRatioF();
    const QSize size = box_.size();
    // The picture is drawn once for its size, not at every poll.
    if (ground_.isNull() || ground_.size() != (QSizeF(size) * ratio).toSize() ||
        ground_.devicePixelRatio() != ratio)
        ground_ = renderPicture(picture_, size, ratio);
    if (ground_.isNull()) return;
    QPixmap pixmap = ground_.copy();
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    // Where the picture lies in the box, as it is drawn: its aspect kept, centred.
    const double scale = std::min(size.width() / DesignWidth, size.height() / DesignHeight);
    painter.translate((size.width() - DesignWidth * scale) / 2.0,
                      (size.height() - DesignHeight * scale) / 2.0);
    painter.scale(scale, scale);
    // The picture's ground, laid first over each segment and its rim, so that no edge of
    // the picture's own segments shows around a segment drawn in another state.
    QLinearGradient ground(0.0, 0.0, 0.0, DesignHeight);
    ground.setColorAt(0.0, QColor(0x1a, 0x1c, 0x26));
    ground.setColorAt(1.0, QColor(0x2c, 0x2f, 0x3d));
    const auto place = [](std::size_t row, int s) {
        return QRectF(FirstX + Pitch * s, RowY[row], SegmentWidth, SegmentHeight);
    };
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (std::size_t row = 0; row < channels_.size(); ++row) {
        for (int s = 0; s < Segments; ++s)
            painter.fillRect(place(row, s).adjusted(-0.7, -0.7, 0.7, 0.7), ground);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t row = 0; row < channels_.size(); ++row) {
        const int bar = segmentsLit(channels_[row].levelDb);
        const int mark = segmentsLit(channels_[row].heldDb) - 1;
        for (int s = 0; s < Segments; ++s) {
            QPainterPath segment;
            segment.addRoundedRect(place(row, s), Corner, Corner);
            painter.fillPath(segment, s < bar || s == mark ? lit(s) : unlit(s));
        }
    }
    painter.end();
    box_.showDrawing(pixmap);
}

}  // namespace windows
