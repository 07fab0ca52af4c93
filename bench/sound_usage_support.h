#pragma once
// What sound costs, as the playback benchmarks measure it: CPU time and context switches
// (each a thread woken) of this process, from getrusage, which counts every thread, those
// that have ended too; and of the sound server this process talks to, found as the peer of
// the server's socket (PULSE_SERVER, or the session's pulse/native), from each of its
// threads' schedstat (nanoseconds) and status.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>

namespace bench {

inline pid_t findSoundServerPid() {
    QByteArray path = qgetenv("PULSE_SERVER").split(' ').value(0);
    if (path.startsWith("unix:")) path = path.mid(5);
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return 0;
        path = runtime + "/pulse/native";
    }
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof address.sun_path)) return 0;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return 0;
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool found =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    ::close(socket);
    return found ? peer.pid : 0;
}

// The sound server's process, or 0 where none is found.
inline pid_t serverPid() {
    static const pid_t pid = findSoundServerPid();
    return pid;
}

struct Usage {
    double cpuMs = 0;
    double wakeups = 0;
    double serverCpuMs = 0;
    double serverWakeups = 0;

    // A process's own, as getrusage or wait4 gave them.
    static Usage of(const rusage& r) {
        Usage u;
        u.cpuMs = double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 +
                  double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
        u.wakeups = double(r.ru_nvcsw + r.ru_nivcsw);
        return u;
    }
    // This process's and the server's, so far.
    static Usage now() {
        rusage self{};
        getrusage(RUSAGE_SELF, &self);
        Usage u = of(self);
        if (serverPid() <= 0) return u;
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(serverPid()));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
            if (schedstat.open(QIODevice::ReadOnly))
                u.serverCpuMs += schedstat.readAll().split(' ').value(0).toDouble() / 1e6;
            QFile status(tasks.filePath(task + QStringLiteral("/status")));
            if (!status.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.contains("ctxt_switches:"))
                    u.serverWakeups += line.mid(line.indexOf(':') + 1).trimmed().toDouble();
            }
        }
        return u;
    }
    Usage operator-(const Usage& before) const {
        return {cpuMs - before.cpuMs, wakeups - before.wakeups, serverCpuMs - before.serverCpuMs,
                serverWakeups - before.serverWakeups};
    }
    Usage& operator+=(const Usage& more) {
        cpuMs += more.cpuMs;
        wakeups += more.wakeups;
        serverCpuMs += more.serverCpuMs;
        serverWakeups += more.serverWakeups;
        return *this;
    }
};

// Usage over seconds of sound, per second of it, with the machine's load as it ended.
inline void report(benchmark::State& state, const Usage& used, double seconds) {
    if (seconds <= 0) return;
    state.counters["cpu_ms_per_s"] = used.cpuMs / seconds;
    state.counters["wakeups_per_s"] = used.wakeups / seconds;
    if (serverPid() > 0) {
        state.counters["server_cpu_ms_per_s"] = used.serverCpuMs / seconds;
        state.counters["server_wakeups_per_s"] = used.serverWakeups / seconds;
    }
    double load = 0;
    if (getloadavg(&load, 1) == 1) state.counters["load_1min"] = load;
}

}  // namespace bench
