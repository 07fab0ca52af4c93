#include "monitor_recording_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <cstring>
#include <filesystem>

namespace tape {

namespace {

// Runs a short command; its standard output, or a null string when it failed.
QString commandOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000) || !process.waitForFinished(10000) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput() + ' ');
}

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

QString monitorUnavailableReason() {
    for (const char* tool : {"pactl", "parec"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
        }
    }
    if (commandOutput(QStringLiteral("pactl"), {QStringLiteral("info")}).isNull()) {
        return QStringLiteral("no PulseAudio server answers (pactl info fails)");
    }
    const QString sinks =
        commandOutput(QStringLiteral("pactl"),
                      {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    if (!sinks.contains(QLatin1Char('\t') + QLatin1String(NullSink) + QLatin1Char('\t'))) {
        return QStringLiteral("the PulseAudio server has no %1 sink").arg(QLatin1String(NullSink));
    }
    return {};
}

MonitorRecording::MonitorRecording(QString path)
    : MonitorRecording(std::move(path), QLatin1String(NullSink)) {}

MonitorRecording::MonitorRecording(QString path, const QString& sink)
    : path_(std::move(path)), source_(sink + QStringLiteral(".monitor")) {}

MonitorRecording::~MonitorRecording() {
    sampling_ = false;
    if (sampler_.joinable()) sampler_.join();
    if (parec_.state() != QProcess::NotRunning) {
        parec_.terminate();
        if (!parec_.waitForFinished(5000)) parec_.kill();
        parec_.waitForFinished(5000);
    }
}

bool MonitorRecording::start() {
    parec_.setStandardOutputFile(path_, QIODevice::Truncate);
    parec_.start(QStringLiteral("parec"),
                 {QStringLiteral("-d"), source_, QStringLiteral("--format=s16le"),
                  QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"),
                  QStringLiteral("--latency-msec=20")});
    if (!parec_.waitForStarted(5000)) return false;
    if (timed_) {
        sampling_ = true;
        sampler_ = std::thread([this] { sampleArrivals(); });
    }
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo(path_).size() == 0) {
        if (waited.elapsed() > 5000 || parec_.state() == QProcess::NotRunning) return false;
        waitMs(10);
    }
    return true;
}

std::vector<std::int16_t> MonitorRecording::stop(int tailMs) {
    waitMs(tailMs);
    parec_.terminate();
    if (!parec_.waitForFinished(5000)) parec_.kill();
    parec_.waitForFinished(5000);
    sampling_ = false;
    if (sampler_.joinable()) sampler_.join();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

void MonitorRecording::sampleArrivals() {
    const std::filesystem::path file(QFile::encodeName(path_).toStdString());
    std::int64_t last = -1;
    while (sampling_) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(file, error);
        const Instant now = std::chrono::steady_clock::now();
        const std::int64_t frames = error ? 0 : static_cast<std::int64_t>(bytes / 4);
        if (frames != last) {
            const std::scoped_lock lock(arrivalsMutex_);
            arrivals_.emplace_back(now, frames);
            last = frames;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::optional<MonitorRecording::Instant> MonitorRecording::arrivalOf(std::int64_t frame) const {
    const std::scoped_lock lock(arrivalsMutex_);
    for (const auto& [when, frames] : arrivals_) {
        if (frames > frame) return when;
    }
    return std::nullopt;
}

std::int64_t MonitorRecording::arrivedBy(Instant instant) const {
    const std::scoped_lock lock(arrivalsMutex_);
    std::int64_t arrived = 0;
    for (const auto& [when, frames] : arrivals_) {
        if (when > instant) break;
        arrived = frames;
    }
    return arrived;
}

}  // namespace tape
