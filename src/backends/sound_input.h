#pragma once
// The machine's sound inputs (a line input, a microphone, the monitor of an output) and a
// recorder on one of them, as plain types: the windows and the tests see no libpulse.
// The deck's check records the tape's playback through one.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "backends/sound_output.h"
#include "base/failure.h"

namespace cdaudio {

struct SoundInput {
    QByteArray id;        // the server's source name: stable between runs
    QString description;  // what the user sees
    bool operator==(const SoundInput&) const = default;
};

// The sound server's inputs now, the system default first, monitors of outputs included
// (what an output plays is an input too); none without a sound server.
QList<SoundInput> systemInputs();
// Calls changed on context's thread whenever an input comes or goes, or the default
// changes, for as long as context lives; told by the server's events, without polling.
void watchInputs(QObject* context, std::function<void()> changed);

// What is recorded: interleaved stereo float samples (-1..1) at this rate.
inline constexpr int RecordRate = 44100;

// A running recording of one input, from its opening until it is destroyed. Frames gather
// on the sound server's thread; the owner takes them whenever it likes.
class SoundRecorder {
  public:
    virtual ~SoundRecorder() = default;
    // Appends to out what has arrived since the last call (whole frames). Any thread.
    virtual void drain(std::vector<float>& out) = 0;
    // Why the recording stopped (the input went away, the server cut it); empty while it
    // goes on. Any thread.
    virtual base::Failure failure() const = 0;
    // What the input is called, for messages.
    virtual QString inputName() const = 0;
};

// Opens a recording of the input of that id (empty: the system default); null with the
// reason (Spanish, for the user) when it cannot.
using RecorderOpener =
    std::function<std::unique_ptr<SoundRecorder>(const QByteArray& inputId, base::Failure* why)>;
std::unique_ptr<SoundRecorder> openSoundRecorder(const QByteArray& inputId, base::Failure* why);

// The input chosen last time, kept in a small file of the program's data folder.
using RememberedInput = RememberedDevice;
// Nothing remembered (no file, or one that is not ours) is the system default.
RememberedInput readRememberedInput(const QString& path);
// Written whole or not at all; returns why it could not, empty on success.
QString writeRememberedInput(const QString& path, const RememberedInput& input);
QString rememberedInputPath();

}  // namespace cdaudio
