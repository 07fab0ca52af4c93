#include "windows/picture_box.h"

#include <QEvent>

#include "windows/svg_picture.h"

namespace windows {

PictureWidget::PictureWidget(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void PictureWidget::showPicture(const QString& name) {
    name_ = name;
    setAccessibleDescription(name);
    render();
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    render();
}

void PictureWidget::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal) render();
}

void PictureWidget::render() {
    if (name_.isEmpty()) {
        clear();
        return;
    }
    setPixmap(renderPicture(name_, size(), devicePixelRatioF()));
}

PictureBoxControl::PictureBoxControl(PictureWidget& box) : WidgetControl(box), box_(box) {}

void PictureBoxControl::setPictureFrom(const forms::PictureBox& source) {
    box_.showPicture(source.pictureName());
}

QString PictureBoxControl::pictureName() const {
    return box_.pictureName();
}

}  // namespace windows
