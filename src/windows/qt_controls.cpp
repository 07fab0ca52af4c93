#include "windows/qt_controls.h"

namespace windows {

ButtonControl::ButtonControl(QAbstractButton& button) : WidgetControl(button), button_(button) {}
QString ButtonControl::caption() const {
    return button_.text();
}
void ButtonControl::setCaption(const QString& text) {
    button_.setText(text);
    button_.setAccessibleName(QString(text).remove(QLatin1Char('&')));
}

LabelControl::LabelControl(QLabel& label) : WidgetControl(label), label_(label) {}
QString LabelControl::caption() const {
    return label_.text();
}
// A label is heard as what it shows, so a value label is heard as its value; what the
// value is stays in the description, and is the name while the label shows nothing.
void LabelControl::setCaption(const QString& text) {
    label_.setText(text);
    label_.setAccessibleName(text.isEmpty() ? label_.accessibleDescription() : text);
}

FrameControl::FrameControl(QGroupBox& frame) : WidgetControl(frame), frame_(frame) {}
QString FrameControl::caption() const {
    return frame_.title();
}
void FrameControl::setCaption(const QString& text) {
    frame_.setTitle(text);
}

TextBoxControl::TextBoxControl(QLineEdit& edit) : WidgetControl(edit), edit_(edit) {}
QString TextBoxControl::text() const {
    return edit_.text();
}
void TextBoxControl::setText(const QString& text) {
    edit_.setText(text);
}

OptionControl::OptionControl(QRadioButton& option) : WidgetControl(option), option_(option) {}
QString OptionControl::caption() const {
    return option_.text();
}
void OptionControl::setCaption(const QString& text) {
    option_.setText(text);
}
bool OptionControl::value() const {
    return option_.isChecked();
}
// QRadioButton emits toggled(true) inside setChecked, so the option's click handler
// runs before this returns, as a user's click would run it.
void OptionControl::setValue(bool selected) {
    option_.setChecked(selected);
}

CheckControl::CheckControl(QCheckBox& check) : WidgetControl(check), check_(check) {}
QString CheckControl::caption() const {
    return check_.text();
}
void CheckControl::setCaption(const QString& text) {
    check_.setText(text);
    check_.setAccessibleName(QString(text).remove(QLatin1Char('&')));
}
bool CheckControl::ticked() const {
    return check_.isChecked();
}
void CheckControl::setTicked(bool on) {
    check_.setChecked(on);
}

ListControl::ListControl(QListWidget& list) : WidgetControl(list), list_(list) {}
int ListControl::listCount() const {
    return list_.count();
}
QString ListControl::line(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item ? item->text() : QString();
}
void ListControl::setLine(int index, const QString& text) {
    if (QListWidgetItem* item = list_.item(index)) item->setText(text);
}
void ListControl::addLine(const QString& text) {
    list_.addItem(text);
}
void ListControl::removeLine(int index) {
    delete list_.takeItem(index);
}
void ListControl::clear() {
    list_.clear();
}
int ListControl::listIndex() const {
    return list_.currentRow();
}
bool ListControl::selected(int index) const {
    const QListWidgetItem* item = list_.item(index);
    return item && item->isSelected();
}
void ListControl::setSelected(int index, bool on) {
    if (QListWidgetItem* item = list_.item(index)) item->setSelected(on);
}
void ListControl::setLineTip(int index, const QString& text) {
    if (QListWidgetItem* item = list_.item(index)) item->setToolTip(text);
}

TimerControl::TimerControl(QTimer& timer) : timer_(timer) {}
bool TimerControl::enabled() const {
    return enabled_;
}
void TimerControl::setEnabled(bool on) {
    enabled_ = on;
    apply();
}
int TimerControl::interval() const {
    return timer_.interval();
}
void TimerControl::setInterval(int milliseconds) {
    timer_.setInterval(milliseconds);
    apply();
}
// A timer ticks only while enabled with an interval; a new interval restarts it.
void TimerControl::apply() {
    if (enabled_ && timer_.interval() > 0)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace windows
