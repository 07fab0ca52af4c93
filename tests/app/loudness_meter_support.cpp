#include "loudness_meter_support.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace tape {

Meter ffmpegMeter(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostats"), QStringLiteral("-hide_banner"), QStringLiteral("-i"),
                  path, QStringLiteral("-af"), QStringLiteral("ebur128=peak=true"),
                  QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    Meter meter;
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        meter.failure = QStringLiteral("ffmpeg failed on ") + path;
        return meter;
    }
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    // The summary comes last; the lines of each 100 ms before it carry an "I:" too.
    const qsizetype summary = log.lastIndexOf(QStringLiteral("Summary:"));
    const QString tail = summary < 0 ? QString() : log.mid(summary);
    static const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS"));
    static const QRegularExpression peak(QStringLiteral("Peak:\\s+(-?[0-9.]+) dBFS"));
    const QRegularExpressionMatch i = integrated.match(tail);
    const QRegularExpressionMatch p = peak.match(tail);
    if (!i.hasMatch() || !p.hasMatch()) {
        meter.failure = QStringLiteral("no summary from ffmpeg: ") + tail.left(400);
        return meter;
    }
    meter.integratedLufs = i.captured(1).toDouble();
    meter.truePeakDbtp = p.captured(1).toDouble();
    return meter;
}

std::vector<std::vector<std::int16_t>> songsHeard(const std::vector<std::int16_t>& recorded,
                                                  std::int64_t breakFrames) {
    std::vector<std::vector<std::int16_t>> songs;
    const auto frames = std::int64_t(recorded.size() / 2);
    std::int64_t start = -1;
    std::int64_t lastSound = -1;
    for (std::int64_t f = 0; f <= frames; ++f) {
        const bool sound = f < frames && (recorded[std::size_t(2 * f)] != 0 ||
                                          recorded[std::size_t(2 * f + 1)] != 0);
        if (sound) {
            if (start < 0) start = f;
            lastSound = f;
        } else if (start >= 0 && (f == frames || f - lastSound >= breakFrames)) {
            songs.emplace_back(recorded.begin() + 2 * start,
                               recorded.begin() + 2 * (lastSound + 1));
            start = -1;
        }
    }
    return songs;
}

}  // namespace tape
