#pragma once
// The media control `Cd`: Play, Pause, Stop and Eject stacked in one column. The buttons
// show the device's button states; a press goes to the device, which raises the click
// event and then carries out the command.

#include <QToolButton>
#include <QWidget>
#include <array>

#include "base/controls.h"
#include "cdaudio/cd_device.h"

namespace windows {

class MediaControl : public QWidget {
    Q_OBJECT
  public:
    explicit MediaControl(cdaudio::CdDevice& device, QWidget* parent = nullptr);
    QToolButton& button(cdaudio::Button which);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void showStates();
    void layoutButtons();

    cdaudio::CdDevice& device_;
    std::array<QToolButton*, 4> buttons_{};
};

// The whole control's Enabled, as the control switch reads and writes it: the device's
// own flag, which the widget shows.
class MediaControlEnabled : public forms::Control {
  public:
    MediaControlEnabled(cdaudio::CdDevice& device, MediaControl& widget);
    bool enabled() const override { return device_.enabled(); }
    void setEnabled(bool on) override { device_.setEnabled(on); }
    bool visible() const override { return !widget_.isHidden(); }
    void setVisible(bool on) override { widget_.setVisible(on); }
    void setFocus() override { widget_.setFocus(Qt::OtherFocusReason); }

  private:
    cdaudio::CdDevice& device_;
    MediaControl& widget_;
};

}  // namespace windows
