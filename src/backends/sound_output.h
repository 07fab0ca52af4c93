#pragma once
// The player that sends a disc's audio to the machine's sound output, and the choice of
// that output among the ones the machine has (a deck may hang on a second sound card).
// Outputs travel by id and description only, so that the windows and the tests see no
// Qt Multimedia type.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "cdaudio/pcm_player.h"

namespace cdaudio {

struct SoundOutput {
    QByteArray id;        // stable between runs while the card stays plugged in
    QString description;  // what the user sees
    bool operator==(const SoundOutput&) const = default;
};

// The sound server's outputs now (their ids are the server's sink names), the system
// default first; none without a sound server.
QList<SoundOutput> systemOutputs();
// Calls changed on context's thread whenever an output comes or goes, or the default
// changes, for as long as context lives: told by the server's events, within
// milliseconds, without polling.
void watchOutputs(QObject* context, std::function<void()> changed);

// What the server says of an output now. rateHz: the rate it runs at, as far as the server
// lets it be known (0: not known; PipeWire tells an output's true rate only while
// something plays on it); volumePercent: the output's own volume, the recording level of
// a deck on it (-1: not known).
struct OutputFacts {
    QString description;  // empty: the output is not listed
    int rateHz = 0;
    int volumePercent = -1;
    bool running = false;
    bool pipeWire = false;  // the server is PipeWire's pulse service
};
// The output of that id (empty: the system default).
OutputFacts outputFacts(const QByteArray& id);
// Calls changed on context's thread whenever the facts of any output change (their list
// included), for as long as context lives.
void watchOutputFacts(QObject* context, std::function<void()> changed);
// The rate as the windows show it: "44 100 Hz".
QString rateText(int rateHz);

// Which output a name or a remembered id stands for. An empty id is the system default.
struct OutputMatch {
    QByteArray id;
    // Why the default is used instead of what was asked for; empty when it was found.
    QString missing;
};

// A name given by the user: the output whose description or id it is, in any case;
// else the one output whose description holds it. Several outputs holding it, or none,
// give the default with the reason. An empty name is the default, without a reason.
OutputMatch matchOutputName(const QList<SoundOutput>& outputs, const QString& name);
// An output remembered from an earlier run, by its id; description is what it was called
// then, for the reason given when it is not there any more.
OutputMatch matchRememberedOutput(const QList<SoundOutput>& outputs, const QByteArray& id,
                                  const QString& description);

// A player on the output of that id (empty: the system default at each stream).
// Returns nullptr where this build has no sound output.
std::unique_ptr<PcmPlayer> createSoundPlayer(const QByteArray& outputId);
// Moves the streams that player opens from now on to the output of that id; a stream
// already open stays where it is. A player that sends no sound ignores it.
void chooseSoundOutput(PcmPlayer& player, const QByteArray& outputId);

// A sound device chosen last time, kept in a small file of the program's data folder
// whose "format" names what it keeps (an output, an input).
struct RememberedDevice {
    QByteArray id;  // empty: the system default
    QString description;
    bool operator==(const RememberedDevice&) const = default;
};
// Nothing remembered (no file, or one that is not of that format) is the system default.
RememberedDevice readRememberedDevice(const QString& path, const QString& format);
// Written whole or not at all; returns why it could not, empty on success.
QString writeRememberedDevice(const QString& path, const QString& format,
                              const RememberedDevice& device);

// The output chosen last time.
using RememberedOutput = RememberedDevice;
// Nothing remembered (no file, or one that is not ours) is the system default.
RememberedOutput readRememberedOutput(const QString& path);
// Written whole or not at all; returns why it could not, empty on success.
QString writeRememberedOutput(const QString& path, const RememberedOutput& output);
// Where the program keeps it: in its data folder.
QString rememberedOutputPath();

}  // namespace cdaudio
