#include "windows/svg_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QtDebug>

// The images live in a static library: nothing else refers to the resource's object file,
// so the linker would drop it unless it is registered by hand. Must stay outside any
// namespace.
static void registerImages() {
    Q_INIT_RESOURCE(images);
}

namespace windows {
namespace {

void ensureImagesRegistered() {
    static const bool registered = (registerImages(), true);
    Q_UNUSED(registered);
}

QString resourcePath(const QString& name) {
    return QStringLiteral(":/images/%1.svg").arg(name);
}

// The largest rectangle of the picture's proportions that fits into target, centred.
QRectF fittedRect(const QSizeF& picture, const QRectF& target, Qt::AspectRatioMode mode) {
    QSizeF size = picture;
    size.scale(target.size(), mode);
    QRectF rect(QPointF(), size);
    rect.moveCenter(target.center());
    return rect;
}

}  // namespace

QPixmap renderPicture(const QString& name, const QSize& logicalSize, qreal devicePixelRatio,
                      Qt::AspectRatioMode mode) {
    ensureImagesRegistered();
    const QString path = resourcePath(name);
    if (name.isEmpty() || !QFile::exists(path)) {
        qWarning("No picture named \"%s\"", qUtf8Printable(name));
        return {};
    }
    // A box that has no size yet (still being laid out) simply shows nothing.
    const QSize deviceSize = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    if (deviceSize.isEmpty()) return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        qWarning("Picture \"%s\" is not a drawable SVG", qUtf8Printable(name));
        return {};
    }
    QPixmap pixmap(deviceSize);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter,
                        fittedRect(renderer.viewBoxF().size(), QRectF(pixmap.rect()), mode));
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QSize designSize(const QString& name) {
    ensureImagesRegistered();
    const QString path = resourcePath(name);
    if (!QFile::exists(path)) return {};
    return QSvgRenderer(path).defaultSize();
}

QIcon windowIcon() {
    QIcon icon;
    for (int side : {16, 32, 48, 64, 128}) {
        icon.addPixmap(renderPicture(QStringLiteral("icon"), QSize(side, side), 1.0));
    }
    return icon;
}

QStringList pictureNames() {
    ensureImagesRegistered();
    QStringList names;
    const QStringList files = QDir(QStringLiteral(":/images"))
                                  .entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& file : files) names << QFileInfo(file).completeBaseName();
    return names;
}

}  // namespace windows
