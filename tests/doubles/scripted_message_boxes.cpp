#include "doubles/scripted_message_boxes.h"

namespace doubles {

int ScriptedMessageBoxes::show(const QString& text, int style, const QString& title) {
    shown.push_back({text, style, title});
    const ShownBox box = shown.back();
    if (every_) every_(box);
    if (!actions_.empty()) {
        auto action = std::move(actions_.front());
        actions_.pop_front();
        action(box);
    }
    if (!answers_.empty()) {
        const int button = answers_.front();
        answers_.pop_front();
        return button;
    }
    return style == forms::style::YesNo ? forms::answer::No : forms::answer::Ok;
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList list;
    for (const ShownBox& box : shown) list << box.text;
    return list;
}

}  // namespace doubles
