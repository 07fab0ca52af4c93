#include "cdaudio/cd_device.h"

#include <QMetaObject>
#include <QtGlobal>
#include <array>
#include <utility>

namespace cdaudio {

namespace {
constexpr std::array<std::pair<Command, const char*>, 6> CommandWords = {{
    {Command::Open, "Open"},
    {Command::Play, "Play"},
    {Command::Pause, "Pause"},
    {Command::Stop, "Stop"},
    {Command::Eject, "Eject"},
    {Command::Close, "Close"},
}};
}  // namespace

std::optional<Command> commandFromWord(const QString& word) {
    const QString trimmed = word.trimmed();
    for (const auto& [command, name] : CommandWords) {
        if (trimmed.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return command;
    }
    return std::nullopt;
}

QString commandWord(Command command) {
    for (const auto& [candidate, name] : CommandWords) {
        if (candidate == command) return QLatin1String(name);
    }
    return {};
}

void CdDevice::setCommand(const QString& word) {
    if (const std::optional<Command> command = commandFromWord(word)) {
        carryOut(*command);
    } else {
        qWarning("CD device: unknown command \"%s\" ignored", qUtf8Printable(word));
    }
}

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
    Command command = Command::Play;
    switch (button) {
        case Button::Play:
            emit PlayClick(cancel);
            command = Command::Play;
            break;
        case Button::Pause:
            emit PauseClick(cancel);
            command = Command::Pause;
            break;
        case Button::Stop:
            emit StopClick(cancel);
            command = Command::Stop;
            break;
        case Button::Eject:
            emit EjectClick(cancel);
            command = Command::Eject;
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
