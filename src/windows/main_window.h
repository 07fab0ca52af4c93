#pragma once
// The main window `Grabeta`: every control at its place, the load, repaint and close
// rules, and the wiring of the controls' events to the handlers of each subsystem.

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "base/controls.h"
#include "base/main_form.h"
#include "base/seams.h"
#include "catalogue/context.h"
#include "catalogue/program_state.h"
#include "cdaudio/cd_device.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace windows {

class MediaControl;
class PlanGrid;
class PictureWidget;
struct Subsystems;

struct MainWindowServices {
    cdaudio::CdDevice& cd;
    forms::MessageBoxes& boxes;
    forms::TimeOfDay& clock;
    forms::Yielder& yielder;
};

class MainWindow : public QWidget, public forms::Window {
    Q_OBJECT
  public:
    // Creating the window loads it: the controls are made in their start states, then
    // the load steps run. The window stays hidden until shown.
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    catalogue::ProgramState& state() { return state_; }
    forms::MainForm& form() { return form_; }
    Subsystems& subsystems() { return *subsystems_; }
    MediaControl& mediaControl() { return *mediaControl_; }
    PlanGrid& grid() { return *grid_; }
    QTimer& timer1() { return timer1_; }
    QTimer& timer2() { return timer2_; }

    // forms::Window
    QString caption() const override { return windowTitle(); }
    void setCaption(const QString& text) override { setWindowTitle(text); }
    bool minimized() const override { return isMinimized(); }
    void setBusyPointer(bool busy) override;

    void Salir_Click();

    // What the subsystems' handlers get.
    catalogue::Context context();

    // For the wiring of the rooms: handlers of focus changes and keys of a control.
    // Focus handlers run right after the focus change has finished.
    void onFocusIn(QWidget* widget, std::function<void()> handler);
    void onFocusOut(QWidget* widget, std::function<void()> handler);
    void onKeyDown(QWidget* widget, std::function<void(int keyCode, int shift)> handler);
    // Asked first when the window is asked to close: returning true defers the close
    // (the asker closes the window again when its work has unwound).
    void setCloseGuard(std::function<bool()> guard) { closeGuard_ = std::move(guard); }

  signals:
    // The window has unloaded: the device got its last commands.
    void unloaded();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void createPictures();
    void fillForm();
    void setTabOrder();
    void wireHandlers();
    void Form_Load();
    void Form_Unload();

    QPushButton* button(const char* name, const QString& caption, QWidget* parent,
                        const QRect& twips);
    QRadioButton* option(const char* name, const QString& caption, QWidget* parent,
                         const QRect& twips);
    QLineEdit* textBox(const char* name, const QString& role, int maxLength, QWidget* parent,
                       const QRect& twips);
    QLabel* label(const char* name, const QString& caption, QWidget* parent, const QRect& twips);
    QGroupBox* frame(const char* name, const QString& caption, const QRect& twips);
    PictureWidget* picture(int number, const QString& role, const QString& image, QWidget* parent,
                           const QRect& twips);

    MainWindowServices services_;
    catalogue::ProgramState state_;
    forms::MainForm form_;
    void keep(const QString& name, std::unique_ptr<forms::Control> adapter);
    template <typename T>
    T* adapter(const char* name) const;

    std::vector<std::unique_ptr<forms::Control>> adapters_;
    std::vector<std::pair<QString, forms::Control*>> adaptersByName_;
    std::vector<std::unique_ptr<forms::Timer>> timerAdapters_;
    std::unique_ptr<Subsystems> subsystems_;

    QTimer timer1_;
    QTimer timer2_;
    MediaControl* mediaControl_ = nullptr;
    PlanGrid* grid_ = nullptr;
    std::vector<std::pair<QWidget*, std::function<void()>>> focusIn_;
    std::vector<std::pair<QWidget*, std::function<void()>>> focusOut_;
    std::vector<std::pair<QWidget*, std::function<void(int, int)>>> keyDown_;
    std::function<bool()> closeGuard_;
    bool unloadedOnce_ = false;
};

QFont formFont();

// Looks a control up by its name on the form.
template <typename T>
T& control(QWidget& window, const QString& name) {
    T* found = window.findChild<T*>(name);
    Q_ASSERT(found);
    return *found;
}

}  // namespace windows
