// The sound server under the sound tests is the one scripts/with-sound-server.sh was asked
// for. CI runs the sound suites once on PulseAudio and once on PipeWire: a launcher that
// started the other server, or PipeWire at another clock, would pass both runs on one.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "doubles/sound_server_support.h"

namespace {

using sound_test::pactl;

// The value of the first "Label: value" line of pactl info's answer whose label begins so.
QString field(const QString& info, const QString& labelStart) {
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon >= 0 && line.left(colon).startsWith(labelStart))
            return line.mid(colon + 2).trimmed();
    }
    return {};
}

TEST(SoundServer, IsTheOneTheLauncherWasAskedFor) {
    const QByteArray asked = qgetenv("GRABETA_SOUND_SERVER");
    if (asked.isEmpty()) GTEST_SKIP() << "not run by scripts/with-sound-server.sh";
    const QString info = pactl({QStringLiteral("info")});
    if (info.isEmpty()) SKIP_WITHOUT_SOUND_SERVER("no sound server answers (pactl info fails)");
    struct Case {
        const char* asked;
        sound_test::ServerKind kind;
        const char* serverName;  // a part of it
        const char* clock;       // the rate the server would run a new stream at
        const char* process;     // the one that moves the sound
    };
    const Case cases[] = {
        {"pulseaudio", sound_test::ServerKind::PulseAudio, "pulseaudio", "44100Hz", "pulseaudio"},
        {"pipewire", sound_test::ServerKind::PipeWire, "PipeWire", "44100Hz", "pipewire"},
        {"pipewire-stock", sound_test::ServerKind::PipeWire, "PipeWire", "48000Hz", "pipewire"},
    };
    const Case* c = nullptr;
    for (const Case& each : cases) {
        if (asked == each.asked) c = &each;
    }
    ASSERT_NE(c, nullptr) << asked.toStdString();
    EXPECT_EQ(sound_test::serverKind(), c->kind);
    EXPECT_TRUE(field(info, QStringLiteral("Server Name")).contains(QLatin1String(c->serverName)))
        << info.toStdString();
    EXPECT_TRUE(field(info, QStringLiteral("Default Sample")).endsWith(QLatin1String(c->clock)))
        << info.toStdString();
    EXPECT_EQ(field(info, QStringLiteral("Default Sink")), QStringLiteral("grabeta_null"));
    const QStringList sinks =
        pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
            .trimmed()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(sinks.size(), 1) << sinks.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sinks.first().section(QLatin1Char('\t'), 1, 1), QStringLiteral("grabeta_null"));

    QFile comm(
        QStringLiteral("/proc/%1/comm").arg(qEnvironmentVariable("GRABETA_SOUND_SERVER_PID")));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly)) << "GRABETA_SOUND_SERVER_PID names no process";
    EXPECT_EQ(comm.readAll().trimmed(), QByteArray(c->process));
}

}  // namespace
