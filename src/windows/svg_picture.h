// The program's pictures: SVG files embedded under :/images, drawn into pixmaps at the
// screen's device pixel ratio so that picture boxes stay sharp on any display.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

namespace windows {

// Draws :/images/<name>.svg filling logicalSize (aspect ratio kept unless told otherwise,
// centred on a transparent ground) at logicalSize x devicePixelRatio device pixels. An
// unknown name gives a null pixmap and a warning; an empty size gives a null pixmap.
QPixmap renderPicture(const QString& name, const QSize& logicalSize, qreal devicePixelRatio,
                      Qt::AspectRatioMode mode = Qt::KeepAspectRatio);

// The size a picture was drawn for, in logical pixels; empty for an unknown name.
QSize designSize(const QString& name);

// The window icon, drawn for every size the desktop asks for.
QIcon windowIcon();

// Every embedded picture by name, sorted.
QStringList pictureNames();

}  // namespace windows
