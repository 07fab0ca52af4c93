#include "doubles/sound_server_support.h"

#include <signal.h>

#include <QProcess>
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

}  // namespace sound_test
