#include "backends/sound_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

#include "backends/pulse_connection.h"
#include "base/whole_file.h"

namespace cdaudio {

namespace {

const QString FileName = QStringLiteral("salida-de-sonido.json");
const QString FormatName = QStringLiteral("grabeta-sound-output");
// Far above what the file ever holds, so that something else under its name is not read.
constexpr qint64 LargestFile = 64 * 1024;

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

OutputFacts outputFacts(const QByteArray& id) {
    const std::shared_ptr<PulseConnection> connection = PulseConnection::shared();
    if (connection == nullptr) return {};
    const std::optional<PulseOutput> output = connection->output(id);
    if (!output) return {};
    return {output->description, output->rateHz, output->volumePercent, output->running,
            connection->pipeWire()};
}

void watchOutputFacts(QObject* context, std::function<void()> changed) {
    PulseConnection::watch(context, std::move(changed));
}

QString rateText(int rateHz) {
    QString digits = QString::number(rateHz);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(' '));
    return digits + QStringLiteral(" Hz");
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

RememberedDevice readRememberedDevice(const QString& path, const QString& format) {
    // Read within a limit, and only from a file: a link to a device or a FIFO in its
    // place is nothing remembered, and never holds up the start.
    QByteArray bytes;
    if (!files::readWhole(path, LargestFile, &bytes).isEmpty()) return {};
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    if (object.value(QStringLiteral("format")).toString() != format) return {};
    // The description is told to the user where the device has gone: no control
    // character of the file's reaches a terminal or a box.
    QString description = object.value(QStringLiteral("description")).toString();
    for (QChar& c : description)
        if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
    return {object.value(QStringLiteral("id")).toString().toUtf8(), description.simplified()};
}

QString writeRememberedDevice(const QString& path, const QString& format,
                              const RememberedDevice& device) {
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("format"), format},
                                  {QStringLiteral("id"), QString::fromUtf8(device.id)},
                                  {QStringLiteral("description"), device.description}})
            .toJson();
    // Whole, and never through a link in the file's place.
    return files::writeWhole(path, bytes);
}

RememberedOutput readRememberedOutput(const QString& path) {
    return readRememberedDevice(path, FormatName);
}

QString writeRememberedOutput(const QString& path, const RememberedOutput& output) {
    return writeRememberedDevice(path, FormatName, output);
}

QString rememberedOutputPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(FileName);
}

}  // namespace cdaudio
