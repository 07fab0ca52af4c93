#include "monitor_recording_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <cstring>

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

MonitorRecording::MonitorRecording(QString path) : path_(std::move(path)) {}

MonitorRecording::~MonitorRecording() {
    if (parec_.state() != QProcess::NotRunning) {
        parec_.terminate();
        if (!parec_.waitForFinished(5000)) parec_.kill();
        parec_.waitForFinished(5000);
    }
}

bool MonitorRecording::start() {
    parec_.setStandardOutputFile(path_, QIODevice::Truncate);
    parec_.start(QStringLiteral("parec"),
                 {QStringLiteral("-d"), QLatin1String(NullSink) + QStringLiteral(".monitor"),
                  QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                  QStringLiteral("--channels=2"), QStringLiteral("--latency-msec=20")});
    if (!parec_.waitForStarted(5000)) return false;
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
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 4 * 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

}  // namespace tape
