#pragma once
// The media control `Cd`: Play, Pause, Stop and Eject stacked in one column. Like Qt's
// player controls it knows no device: a press is reported as the button pressed, and
// the buttons show the states they are given. The wiring of the recording room joins it
// to the CD device.

#include <QToolButton>
#include <QWidget>
#include <array>

#include "base/controls.h"
#include "cdaudio/cd_device.h"

namespace windows {

class MediaControl : public QWidget {
    Q_OBJECT
  public:
    explicit MediaControl(QWidget* parent = nullptr);
    QToolButton& button(cdaudio::Button which);

    // Whether a button can be pressed: a disabled one shows it and reports no press.
    void setButtonEnabled(cdaudio::Button which, bool on);

  signals:
    void pressed(cdaudio::Button which);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void showStates();
    void layoutButtons();

    std::array<QToolButton*, 4> buttons_{};
    std::array<bool, 4> enabled_{true, true, true, true};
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
