/*
 * Builds a column of four tool buttons with painted icons and turns a click on one into the
 * pressed signal, carrying that button's enum value. The enum value also picks the slot in two
 * parallel arrays, one holding the buttons and one the states wanted for them. Those wanted states
 * are put on the buttons again whenever the whole widget is enabled or disabled. A resize lays the
 * column out afresh.
 */
#include "windows/media_control.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace windows {

namespace {

using cdaudio::Button;

constexpr std::array<Button, 4> Buttons{Button::Play, Button::Pause, Button::Stop, Button::Eject};

// The enum value serves directly as an array index, so the four buttons must have the values 0 to
// 3; a larger one would reach past the arrays.
int indexOf(Button which) {
    return static_cast<int>(which);
}

const char* objectNameOf(Button which) {
    switch (which) {
        case Button::Play:
            return "CdPlay";
        case Button::Pause:
            return "CdPause";
        case Button::Stop:
            return "CdStop";
        case Button::Eject:
            return "CdEject";
    }
    return "";
}

QString captionOf(Button which) {
    switch (which) {
        case Button::Play:
            return QStringLiteral("Reproducir");
        case Button::Pause:
            return QStringLiteral("Pausa");
        case Button::Stop:
            return QStringLiteral("Detener");
        case Button::Eject:
            return QStringLiteral("Expulsar");
    }
    return {};
}

// The usual transport symbols, drawn so that they look the same on every style.
QPainterPath symbolOf(Button which, double s) {
    // Points are fractions of the side s, so one shape serves every icon size. At s = 32 the Play
    // triangle has its corners at (9.6, 6.4), (25.6, 16) and (9.6, 25.6).
    QPainterPath path;
    switch (which) {
        case Button::Play:
            path.moveTo(0.3 * s, 0.2 * s);
            path.lineTo(0.8 * s, 0.5 * s);
            path.lineTo(0.3 * s, 0.8 * s);
            path.closeSubpath();
            break;
        case Button::Pause:
            path.addRect(0.25 * s, 0.22 * s, 0.17 * s, 0.56 * s);
            path.addRect(0.58 * s, 0.22 * s, 0.17 * s, 0.56 * s);
            break;
        case Button::Stop:
            path.addRect(0.25 * s, 0.25 * s, 0.5 * s, 0.5 * s);
            break;
        case Button::Eject:
            path.moveTo(0.5 * s, 0.2 * s);
            path.lineTo(0.8 * s, 0.55 * s);
            path.lineTo(0.2 * s, 0.55 * s);
            path.closeSubpath();
            path.addRect(0.2 * s, 0.65 * s, 0.6 * s, 0.13 * s);
            break;
    }
    return path;
}

QIcon iconOf(Button which) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        for (auto [mode, color] : {std::pair{QIcon::Normal, QColor(20, 40, 110)},
                                   std::pair{QIcon::Disabled, QColor(150, 150, 150)}}) {
            QPixmap pixmap(size, size);
            // A new pixmap has undefined contents, so it must be cleared before the symbol is
            // painted.
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(symbolOf(which, size), color);
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

}  // namespace

MediaControl::MediaControl(QWidget* parent) : QWidget(parent) {
    for (Button which : Buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(objectNameOf(which)));
        button->setIcon(iconOf(which));
        button->setToolTip(captionOf(which));
        button->setAccessibleName(captionOf(which));
        // Tab reaches the buttons, but a mouse click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoRaise(false);
        connect(button, &QToolButton::clicked, this, [this, which] { emit pressed(which); });
        buttons_[static_cast<std::size_t>(indexOf(which))] = button;
    }
    setFocusProxy(buttons_[0]);
}

QToolButton& MediaControl::button(Button which) {
    return *buttons_[static_cast<std::size_t>(indexOf(which))];
}

// The wish is stored as well as applied, because Qt keeps a child disabled while its parent is;
// showStates reads the stored value when the parent changes.
void MediaControl::setButtonEnabled(Button which, bool on) {
    enabled_[static_cast<std::size_t>(indexOf(which))] = on;
    button(which).setEnabled(on);
}

void MediaControl::showStates() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(enabled_[i]);
}

void MediaControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

void MediaControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) showStates();
}

void MediaControl::layoutButtons() {
    const int h = height() / 4;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int top = static_cast<int>(i) * h;
        // The last button takes the rows lost by the division. A height of 103 gives h = 25 and
        // tops 0, 25, 50 and 75, and the last button is 28 high.
        const int bottom = i + 1 == buttons_.size() ? height() : top + h;
        buttons_[i]->setGeometry(0, top, width(), bottom - top);
        const int side = std::min(width(), bottom - top) * 2 / 3;
        buttons_[i]->setIconSize(QSize(side, side));
    }
}

// Enabled goes through the device while visibility and focus go to the widget; both are held by
// reference and must outlive this adapter.
MediaControlEnabled::MediaControlEnabled(cdaudio::CdDevice& device, MediaControl& widget)
    : device_(device), widget_(widget) {}

}  // namespace windows
