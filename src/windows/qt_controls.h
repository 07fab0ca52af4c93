#pragma once
// The form's control interfaces over Qt widgets: small adapters, one per kind of
// control, kept together because each is a handful of one-line forwards.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include "base/controls.h"

namespace windows {

// Enabled and Visible as the control's own flags, whatever its parents are.
template <typename Interface>
class WidgetControl : public Interface {
  public:
    explicit WidgetControl(QWidget& widget) : widget_(widget) {}
    bool enabled() const override { return !widget_.testAttribute(Qt::WA_ForceDisabled); }
    void setEnabled(bool on) override { widget_.setEnabled(on); }
    bool visible() const override { return !widget_.isHidden(); }
    void setVisible(bool on) override { widget_.setVisible(on); }
    void setFocus() override { widget_.setFocus(Qt::OtherFocusReason); }

  protected:
    QWidget& widget_;
};

// A caption as the program writes it; "&" marks the mnemonic, as in Qt.
class ButtonControl : public WidgetControl<forms::Captioned> {
  public:
    explicit ButtonControl(QAbstractButton& button);
    QString caption() const override;
    void setCaption(const QString& text) override;

  private:
    QAbstractButton& button_;
};

class LabelControl : public WidgetControl<forms::Captioned> {
  public:
    explicit LabelControl(QLabel& label);
    QString caption() const override;
    void setCaption(const QString& text) override;

  private:
    QLabel& label_;
};

class FrameControl : public WidgetControl<forms::Captioned> {
  public:
    explicit FrameControl(QGroupBox& frame);
    QString caption() const override;
    void setCaption(const QString& text) override;

  private:
    QGroupBox& frame_;
};

class TextBoxControl : public WidgetControl<forms::TextBox> {
  public:
    explicit TextBoxControl(QLineEdit& edit);
    QString text() const override;
    void setText(const QString& text) override;

  private:
    QLineEdit& edit_;
};

class OptionControl : public WidgetControl<forms::OptionButton> {
  public:
    explicit OptionControl(QRadioButton& option);
    QString caption() const override;
    void setCaption(const QString& text) override;
    bool value() const override;
    void setValue(bool selected) override;

  private:
    QRadioButton& option_;
};

class CheckControl : public WidgetControl<forms::CheckBox> {
  public:
    explicit CheckControl(QCheckBox& check);
    QString caption() const override;
    void setCaption(const QString& text) override;
    bool ticked() const override;
    void setTicked(bool on) override;

  private:
    QCheckBox& check_;
};

class ListControl : public WidgetControl<forms::ListBox> {
  public:
    explicit ListControl(QListWidget& list);
    int listCount() const override;
    QString line(int index) const override;
    void setLine(int index, const QString& text) override;
    void addLine(const QString& text) override;
    void removeLine(int index) override;
    void clear() override;
    int listIndex() const override;
    bool selected(int index) const override;
    void setSelected(int index, bool on) override;
    void setLineTip(int index, const QString& text) override;

  private:
    QListWidget& list_;
};

class TimerControl : public forms::Timer {
  public:
    explicit TimerControl(QTimer& timer);
    bool enabled() const override;
    void setEnabled(bool on) override;
    int interval() const override;
    void setInterval(int milliseconds) override;

  private:
    void apply();

    QTimer& timer_;
    bool enabled_ = false;
};

}  // namespace windows
