#include "doubles/scripted_message_boxes.h"

namespace doubles {

forms::Answer ScriptedMessageBoxes::show(const QString& text, forms::Style style,
                                         const QString& title) {
    shown.push_back({text, style, title});
    const ShownBox box = shown.back();
    if (every_) every_(box);
    if (!actions_.empty()) {
        auto action = std::move(actions_.front());
        actions_.pop_front();
        action(box);
    }
    if (!answers_.empty()) {
        const forms::Answer button = answers_.front();
        answers_.pop_front();
        return button;
    }
    if (style == forms::Style::YesNo) return forms::Answer::No;
    // A box with a way out takes it, so that an unscripted test cannot loop on it.
    if (style == forms::Style::OkStop || style == forms::Style::MeasureOrRecord)
        return forms::Answer::Cancel;
    return forms::Answer::Ok;
}

void PrintTo(const ShownBox& box, std::ostream* os) {
    *os << "{\"" << box.text.toStdString() << "\", style " << static_cast<int>(box.style) << ", \""
        << box.title.toStdString() << "\"}";
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList list;
    for (const ShownBox& box : shown) list << box.text;
    return list;
}

}  // namespace doubles
