#include "doubles/sound_server_support.h"

#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace sound_test {

ServerKind serverKind() {
    return qgetenv("GRABETA_SOUND_SERVER_KIND") == "pipewire" ? ServerKind::PipeWire
                                                              : ServerKind::PulseAudio;
}

bool freezeOutput(bool frozen) {
    if (serverKind() == ServerKind::PulseAudio) {
        return QProcess::execute(QStringLiteral("pactl"),
                                 {QStringLiteral("suspend-sink"), QStringLiteral("grabeta_null"),
                                  frozen ? QStringLiteral("1") : QStringLiteral("0")}) == 0;
    }
    bool ok = false;
    const qint64 pid = qEnvironmentVariable("GRABETA_SOUND_SERVER_PID").toLongLong(&ok);
    if (!ok || pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), frozen ? SIGSTOP : SIGCONT) == 0;
}

QString pactl(const QStringList& arguments) {
    QProcess process;
    // Its answers in English whatever the locale, for the tests that read them.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput() + ' ');
}

NullSinkModule::NullSinkModule(const QByteArray& name, const QString& description)
    : module_(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                     QStringLiteral("sink_name=") + QString::fromUtf8(name),
                     QStringLiteral("sink_properties=device.description=") + description,
                     QStringLiteral("rate=44100"), QStringLiteral("format=s16le"),
                     QStringLiteral("channels=2"), QStringLiteral("norewinds=1")})
                  .trimmed()) {}

void NullSinkModule::unload() {
    if (!module_.isEmpty()) pactl({QStringLiteral("unload-module"), module_});
    module_.clear();
}

}  // namespace sound_test
