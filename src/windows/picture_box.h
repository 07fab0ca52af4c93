#pragma once
// A picture box: a label that shows one of the embedded pictures, drawn at the box's
// own size and the screen's pixel ratio.

#include <QLabel>

#include "windows/qt_controls.h"

namespace windows {

class PictureWidget : public QLabel {
    Q_OBJECT
  public:
    explicit PictureWidget(QWidget* parent = nullptr);
    // Shows the named picture (empty: none).
    void showPicture(const QString& name);
    // Shows two pictures side by side, each squeezed into half the width.
    void showPicturePair(const QString& left, const QString& right);
    QString pictureName() const { return name_; }
    // Shows a drawing in place of the picture for now (a live meter over its picture);
    // the picture is what the box goes on being, and showPicture() brings it back.
    void showDrawing(const QPixmap& drawing) { setPixmap(drawing); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void render();
    QString name_;
    QStringList pair_;  // the two pictures of a pair, else empty
};

class PictureBoxControl : public WidgetControl<forms::PictureBox> {
  public:
    explicit PictureBoxControl(PictureWidget& box);
    void setPictureFrom(const forms::PictureBox& source) override;
    void setPicturePairFrom(const forms::PictureBox& left, const forms::PictureBox& right) override;
    QString pictureName() const override;

  private:
    PictureWidget& box_;
};

}  // namespace windows
