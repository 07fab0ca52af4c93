// The choice of sound output through a real sound server: a second null sink stands
// for the deck's sound card, and the program's stream is looked up on the server.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLockFile>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "backends/output_choice.h"
#include "backends/sound_output.h"
#include "cdaudio/synthetic_disc.h"
#include "doubles/cdaudio_support.h"
#include "doubles/sound_server_support.h"

namespace cdaudio {
namespace {

const QByteArray Deck = "grabeta_deck";

QString pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A null sink of its own for as long as the test runs.
class DeckSink {
  public:
    DeckSink() {
        module_ = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=") + QString::fromUtf8(Deck),
                         QStringLiteral("sink_properties=device.description=Pletina_USB"),
                         // As scripts/pulse-null-sink.sh makes the default one: at the
                         // disc's format, and without rewinds, which stall its playback.
                         QStringLiteral("rate=44100"), QStringLiteral("format=s16le"),
                         QStringLiteral("channels=2"), QStringLiteral("norewinds=1")})
                      .trimmed();
    }
    ~DeckSink() {
        if (!module_.isEmpty()) pactl({QStringLiteral("unload-module"), module_});
    }
    bool loaded() const { return !module_.isEmpty(); }

  private:
    QString module_;
};

// The sink that the newest stream plays to, by name; empty with none. The stream of the
// play before may still be running out its last moment.
QString sinkOfTheNewestStream() {
    QString sinkIndex;
    int newest = -1;
    for (const QString& line :
         pactl({"list", "short", "sink-inputs"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.value(0).toInt() > newest) {
            newest = fields.value(0).toInt();
            sinkIndex = fields.value(1);
        }
    }
    for (const QString& line : pactl({"list", "short", "sinks"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        if (fields.value(0) == sinkIndex) return fields.value(1);
    }
    return {};
}

// Plays half a second of the disc and notes where the stream went, half-way through.
QString playAndFindTheSink(PcmPlayer& player, DiscSource& disc) {
    QString sink;
    QEventLoop loop;
    QObject::connect(&player, &PcmPlayer::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(250, &loop, [&sink] { sink = sinkOfTheNewestStream(); });
    QTimer::singleShot(8000, &loop, &QEventLoop::quit);
    player.start(disc, Frames::zero(), Frames(SampleRate / 2));
    loop.exec();
    return sink;
}

TEST(SoundOutputChoice, PlaysGoToTheOutputChosenAndAfterAChangeToTheNextOne) {
    cdaudio_test::ensureCoreApplication();
    const QString defaultSink = pactl({QStringLiteral("get-default-sink")}).trimmed();
    if (defaultSink.isEmpty())
        SKIP_WITHOUT_SOUND_SERVER(
            "no PulseAudio server answers; scripts/pulse-null-sink.sh "
            "starts one");
    // One play at a time on the server: the other sound tests record the default sink.
    QLockFile lock(QDir::temp().filePath(QStringLiteral("grabeta-null-sink.lock")));
    ASSERT_TRUE(lock.lock());
    std::optional<DeckSink> deck(std::in_place);
    ASSERT_TRUE(deck->loaded()) << "pactl cannot load a null sink";

    // The server tells Qt of the new sink a moment later.
    QList<SoundOutput> outputs;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        outputs = systemOutputs();
        if (std::any_of(outputs.begin(), outputs.end(),
                        [](const SoundOutput& o) { return o.id == Deck; }))
            break;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_GE(outputs.size(), 2) << "the new sink is not listed";
    EXPECT_EQ(outputs.first().id, defaultSink.toUtf8()) << "the default first";
    const OutputMatch match = matchOutputName(outputs, QStringLiteral("pletina"));
    ASSERT_EQ(match.id, Deck) << match.missing.toStdString();

    std::unique_ptr<SyntheticDisc> disc = cdaudio_test::sampleDisc();
    std::unique_ptr<PcmPlayer> player = createSoundPlayer(match.id);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(playAndFindTheSink(*player, *disc), QString::fromUtf8(Deck));
    chooseSoundOutput(*player, {});
    EXPECT_EQ(playAndFindTheSink(*player, *disc), defaultSink) << "the default again";
    chooseSoundOutput(*player, Deck);
    EXPECT_EQ(playAndFindTheSink(*player, *disc), QString::fromUtf8(Deck));

    // Unplugged, the card gives way to the default at once: a stream opened on an output
    // that is gone would never start. Plugged in again, it takes the sound back.
    OutputChoice choice(systemOutputs,
                        [&player](const QByteArray& id) { chooseSoundOutput(*player, id); },
                        outputs, Deck, {Deck, QStringLiteral("Pletina_USB")});
    watchOutputs(&choice, [&choice] { choice.refresh(); });
    const auto waitFor = [&choice](const QByteArray& applied) {
        QElapsedTimer waited;
        waited.start();
        while (choice.applied() != applied && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        return choice.applied() == applied;
    };
    deck.reset();
    ASSERT_TRUE(waitFor({})) << "the unplugged card is still the player's output";
    EXPECT_EQ(playAndFindTheSink(*player, *disc), defaultSink);
    deck.emplace();
    ASSERT_TRUE(deck->loaded());
    ASSERT_TRUE(waitFor(Deck)) << "the card plugged in again does not take the sound back";
    EXPECT_EQ(playAndFindTheSink(*player, *disc), QString::fromUtf8(Deck));
}

}  // namespace
}  // namespace cdaudio
