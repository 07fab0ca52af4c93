#pragma once
// The form's controls as the handlers of every subsystem see them. The main window
// implements these over Qt widgets; tests may use the real widgets or plain doubles.
// Nothing here depends on Qt Widgets, so the core rooms can hold handlers and still
// link no widget code.

#include <QString>

namespace forms {

class Control {
  public:
    virtual ~Control() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool visible() const = 0;
    virtual void setVisible(bool on) = 0;
    virtual void setFocus() = 0;
};

// Labels, buttons and frames: a control with a caption.
class Captioned : public Control {
  public:
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& text) = 0;
};

class TextBox : public Control {
  public:
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;
};

// An option button of a group. Selecting it from code raises its click at once,
// before setValue returns, when it was not selected before.
class OptionButton : public Captioned {
  public:
    virtual bool value() const = 0;
    virtual void setValue(bool selected) = 0;
};

class CheckBox : public Captioned {
  public:
    virtual bool ticked() const = 0;
    virtual void setTicked(bool on) = 0;
};

// A list box with extended multiple selection. Lines count from 0.
class ListBox : public Control {
  public:
    virtual int listCount() const = 0;
    virtual QString line(int index) const = 0;
    virtual void setLine(int index, const QString& text) = 0;
    virtual void addLine(const QString& text) = 0;
    virtual void removeLine(int index) = 0;
    virtual void clear() = 0;
    // The current line (the one with the focus rectangle), -1 when there is none.
    virtual int listIndex() const = 0;
    virtual bool selected(int index) const = 0;
    virtual void setSelected(int index, bool on) = 0;
    // The text shown when the pointer rests on a line; empty shows none.
    virtual void setLineTip(int index, const QString& text) = 0;
};

// A picture box. Pictures are copied from one box to another, as the digit display
// copies the digit holders into the clock's boxes.
class PictureBox : public Control {
  public:
    virtual void setPictureFrom(const PictureBox& source) = 0;
    // The pictures of two boxes side by side, each squeezed to half this box's width, as a
    // number of two digits in the place of one.
    virtual void setPicturePairFrom(const PictureBox& left, const PictureBox& right) = 0;
    // An identifier of the picture shown (empty when none), so that tests and the
    // accessibility layer can tell which image a box holds; a pair reads "left+right".
    virtual QString pictureName() const = 0;
};

class Timer {
  public:
    virtual ~Timer() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual int interval() const = 0;
    virtual void setInterval(int milliseconds) = 0;
};

// The main window itself, as the handlers see it.
class Window {
  public:
    virtual ~Window() = default;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& text) = 0;
    virtual bool minimized() const = 0;
    virtual void setBusyPointer(bool busy) = 0;
};

// The plan grid: rows and columns counting the fixed row 0 and column 0. Writing Text or
// Picture changes only the current cell; Row and Col stay until set again. Sizes are
// in twips.
class Grid {
  public:
    virtual ~Grid() = default;
    virtual bool visible() const = 0;
    virtual void setVisible(bool on) = 0;
    virtual int rows() const = 0;
    virtual void setRows(int rows) = 0;
    virtual int cols() const = 0;
    virtual void setCols(int cols) = 0;
    virtual void setRow(int row) = 0;
    virtual void setCol(int col) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void setPictureFrom(const PictureBox& source) = 0;
    // The text shown when the pointer rests on the current cell; empty shows none.
    virtual void setTip(const QString& text) = 0;
    virtual void setColWidth(int col, int twips) = 0;
    virtual void setRowHeight(int row, int twips) = 0;
};

}  // namespace forms
