#include "backends/sound_output.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaDevices>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <memory>

#include "backends/audio_sink_player.h"
#include "backends/pulse_connection.h"

namespace cdaudio {

namespace {

const QString FileName = QStringLiteral("salida-de-sonido.json");
const QString FormatName = QStringLiteral("grabeta-sound-output");
// Far above what the file ever holds, so that something else under its name is not read.
constexpr qint64 LargestFile = 64 * 1024;
constexpr int QtCatchUpMs = 500;

QAudioDevice qtDeviceWithId(const QByteArray& id) {
    for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
        if (device.id() == id) return device;
    }
    return {};
}

// Null for the default, and for an output that is not there any more: that one falls
// back to the default rather than fail every play. The list of outputs is told of a new
// one by the server a moment before Qt Multimedia's own list has it (each learns it on a
// connection of its own): an output the server lists gets that moment.
QAudioDevice deviceWithId(const QByteArray& id) {
    if (id.isEmpty()) return {};
    QAudioDevice device = qtDeviceWithId(id);
    const auto listed = [&id] {
        const QList<SoundOutput> outputs = systemOutputs();
        return std::any_of(outputs.begin(), outputs.end(),
                           [&id](const SoundOutput& o) { return o.id == id; });
    };
    QElapsedTimer waited;
    waited.start();
    while (device.isNull() && waited.elapsed() < QtCatchUpMs && listed()) {
        QThread::msleep(5);
        device = qtDeviceWithId(id);
    }
    return device;
}

QString quoted(const QString& text) {
    return QStringLiteral("«%1»").arg(text);
}

}  // namespace

// The sound server's outputs as its connection keeps them; asking costs a copy of a short
// list, and no round trip to the server.
QList<SoundOutput> systemOutputs() {
    QList<SoundOutput> outputs;
    const std::shared_ptr<PulseConnection> connection = PulseConnection::shared();
    if (connection == nullptr) return outputs;
    for (const PulseOutput& output : connection->outputs())
        outputs.append({output.id, output.description});
    return outputs;
}

// The connection follows the server's events about its outputs and default output and
// tells this at once; a watcher sees only real changes of the list.
void watchOutputs(QObject* context, std::function<void()> changed) {
    auto last = std::make_shared<QList<SoundOutput>>(systemOutputs());
    PulseConnection::watch(context, [last, changed = std::move(changed)] {
        QList<SoundOutput> now = systemOutputs();
        if (now == *last) return;
        *last = std::move(now);
        changed();
    });
}

OutputMatch matchOutputName(const QList<SoundOutput>& outputs, const QString& name) {
    if (name.isEmpty()) return {};
    for (const SoundOutput& output : outputs) {
        if (output.description.compare(name, Qt::CaseInsensitive) == 0 ||
            QString::fromUtf8(output.id).compare(name, Qt::CaseInsensitive) == 0)
            return {output.id, {}};
    }
    // Part of a long description ("USB" of "Audio USB estéreo analógico") is enough
    // where it names one output only.
    QStringList holding;
    QByteArray found;
    for (const SoundOutput& output : outputs) {
        if (output.description.contains(name, Qt::CaseInsensitive)) {
            holding.append(quoted(output.description));
            found = output.id;
        }
    }
    if (holding.size() == 1) return {found, {}};
    if (holding.isEmpty())
        return {{}, QStringLiteral("no hay ninguna salida de sonido %1").arg(quoted(name))};
    return {{},
            QStringLiteral("hay más de una salida de sonido con %1 en su descripción (%2)")
                .arg(quoted(name), holding.join(QStringLiteral(", ")))};
}

OutputMatch matchRememberedOutput(const QList<SoundOutput>& outputs, const QByteArray& id,
                                  const QString& description) {
    if (id.isEmpty()) return {};
    for (const SoundOutput& output : outputs) {
        if (output.id == id) return {id, {}};
    }
    const QString name = description.isEmpty() ? QString::fromUtf8(id) : description;
    return {{},
            QStringLiteral("la salida de sonido %1, elegida la última vez, no está conectada")
                .arg(quoted(name))};
}

// Without any output (no sound server answering) there is nothing to play to; the caller
// then keeps time without sound. An output that fails later ends that play as failed.
std::unique_ptr<PcmPlayer> createSoundPlayer(const QByteArray& outputId) {
    if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
    return std::make_unique<AudioSinkPlayer>(deviceWithId(outputId));
}

void chooseSoundOutput(PcmPlayer& player, const QByteArray& outputId) {
    if (auto* sink = qobject_cast<AudioSinkPlayer*>(&player))
        sink->setOutputDevice(deviceWithId(outputId));
}

RememberedOutput readRememberedOutput(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestFile) return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    if (object.value(QStringLiteral("format")).toString() != FormatName) return {};
    return {object.value(QStringLiteral("id")).toString().toUtf8(),
            object.value(QStringLiteral("description")).toString()};
}

QString writeRememberedOutput(const QString& path, const RememberedOutput& output) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("no se puede crear la carpeta %1").arg(folder);
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("format"), FormatName},
                                  {QStringLiteral("id"), QString::fromUtf8(output.id)},
                                  {QStringLiteral("description"), output.description}})
            .toJson();
    // Through a temporary file renamed over the old one: a crash leaves one whole file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit()) return file.errorString();
    return {};
}

QString rememberedOutputPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(FileName);
}

}  // namespace cdaudio
