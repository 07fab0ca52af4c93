#include "titles/lookup_setting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include "base/whole_file.h"

namespace titles {

namespace {

const QString FormatName = QStringLiteral("grabeta-title-lookup");
const QString OnKey = QStringLiteral("lookUpWhenAdded");
constexpr qint64 LargestFile = 64 * 1024;

}  // namespace

QString lookUpSettingPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("buscar-titulos.json"));
}

bool lookUpWhenAdded(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LargestFile) return false;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.value(QStringLiteral("format")).toString() != FormatName) return false;
    return root.value(OnKey).toBool(false);
}

QString rememberLookUpWhenAdded(const QString& path, bool on) {
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{QStringLiteral("format"), FormatName}, {OnKey, on}}).toJson();
    return files::writeWhole(path, bytes);
}

}  // namespace titles
