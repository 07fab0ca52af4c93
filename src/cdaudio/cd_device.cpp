#include "cdaudio/cd_device.h"

#include <QMetaObject>

namespace cdaudio {

bool CdDevice::canPress(Button button) const {
    if (!enabled_) return false;
    switch (button) {
        case Button::Play:
            return playEnabled_;
        case Button::Pause:
            return pauseEnabled_;
        case Button::Stop:
            return stopEnabled_;
        case Button::Eject:
            return ejectEnabled_;
    }
    return false;
}

void CdDevice::press(Button button) {
    if (!canPress(button)) return;
    bool cancel = false;
    QString command;
    switch (button) {
        case Button::Play:
            emit PlayClick(cancel);
            command = QStringLiteral("Play");
            break;
        case Button::Pause:
            emit PauseClick(cancel);
            command = QStringLiteral("Pause");
            break;
        case Button::Stop:
            emit StopClick(cancel);
            command = QStringLiteral("Stop");
            break;
        case Button::Eject:
            emit EjectClick(cancel);
            command = QStringLiteral("Eject");
            break;
    }
    if (!cancel) setCommand(command);
}

void CdDevice::postDone(int code) {
    QMetaObject::invokeMethod(
        this, [this, code] { emit Done(code); }, Qt::QueuedConnection);
}

void CdDevice::setState(bool& field, bool on) {
    if (field == on) return;
    field = on;
    emit statesChanged();
}

}  // namespace cdaudio
