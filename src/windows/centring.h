#pragma once
// Both windows centre themselves on the screen by their outer sizes, in single
// precision; a window larger than the screen gets a negative edge, unclamped.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace windows {

inline void centreOnScreen(QWidget& window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize outer = window.frameGeometry().size();
    const float left = static_cast<float>(screen->size().width()) / 2.0F -
                       static_cast<float>(outer.width()) / 2.0F;
    const float top = static_cast<float>(screen->size().height()) / 2.0F -
                      static_cast<float>(outer.height()) / 2.0F;
    window.move(static_cast<int>(left), static_cast<int>(top));
}

}  // namespace windows
