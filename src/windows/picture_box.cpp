/*
 * Draws a named picture, or two halves side by side, into the label's pixmap. The show methods
 * store names, and render draws from these again after a resize or a screen change, so the pixels
 * are not scaled from an older pixmap.
 */
#include "windows/picture_box.h"

#include <QEvent>
#include <QPainter>

#include "windows/svg_picture.h"

namespace windows {

PictureWidget::PictureWidget(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
}

void PictureWidget::showPicture(const QString& name) {
    // render takes a non-empty pair_ as the sign to draw two halves, so a former pair must go
    // first.
    pair_.clear();
    name_ = name;
    setAccessibleDescription(name);
    render();
}

void PictureWidget::showPicturePair(const QString& left, const QString& right) {
    pair_ = QStringList{left, right};
    name_ = left + QLatin1Char('+') + right;
    setAccessibleDescription(name_);
    render();
}

void PictureWidget::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    render();
}

void PictureWidget::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Another screen may have another pixel ratio without the box changing size, so no resize
    // would trigger the redraw.
    if (event->type() == QEvent::ScreenChangeInternal) render();
}

void PictureWidget::render() {
    if (name_.isEmpty()) {
        clear();
        return;
    }
    if (pair_.isEmpty()) {
        setPixmap(renderPicture(name_, size(), devicePixelRatioF()));
        return;
    }
    // Each half as high as the box, so the two digits read as large as one.
    const qreal ratio = devicePixelRatioF();
    // An odd width leaves a clear column in the middle: at 25 the halves are 12 wide and the right
    // one starts at 13.
    const QSize half(width() / 2, height());
    QPixmap both((QSizeF(size()) * ratio).toSize());
    both.fill(Qt::transparent);
    // Set before painting, so that the painter works in the box's logical coordinates although the
    // pixmap is measured in device pixels.
    both.setDevicePixelRatio(ratio);
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, renderPicture(pair_[0], half, ratio, Qt::IgnoreAspectRatio));
        painter.drawPixmap(width() - half.width(), 0,
                           renderPicture(pair_[1], half, ratio, Qt::IgnoreAspectRatio));
    }
    setPixmap(both);
}

PictureBoxControl::PictureBoxControl(PictureWidget& box) : WidgetControl(box), box_(box) {}

// The name is taken over, not the pixels, so the picture is drawn afresh at this box's own size.
void PictureBoxControl::setPictureFrom(const forms::PictureBox& source) {
    box_.showPicture(source.pictureName());
}

void PictureBoxControl::setPicturePairFrom(const forms::PictureBox& left,
                                           const forms::PictureBox& right) {
    box_.showPicturePair(left.pictureName(), right.pictureName());
}

QString PictureBoxControl::pictureName() const {
    return box_.pictureName();
}

}  // namespace windows
