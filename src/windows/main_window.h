#pragma once
// The main window `Grabeta`: every control at its place, the load, repaint and close
// rules, and the wiring of the controls' events to the handlers of each subsystem.

#include <QFont>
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
#include "windows/main_controls.h"

namespace windows {

struct Subsystems;
class TitleRoom;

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
    // Every control by its kind and name, for the wiring and the tests.
    const MainControls& controls() const { return controls_; }
    MediaControl& mediaControl() { return *controls_.Cd; }
    PlanGrid& grid() { return *controls_.Enseña; }
    const TitleRoom& titleRoom() const { return *titleRoom_; }
    QTimer& timer1() { return timer1_; }
    QTimer& timer2() { return timer2_; }

    // forms::Window
    QString caption() const override { return windowTitle(); }
    void setCaption(const QString& text) override { setWindowTitle(text); }
    bool minimized() const override { return isMinimized(); }
    void setBusyPointer(bool busy) override;

    void Salir_Click();

    // The size the form was drawn at, and its smallest.
    static QSize drawnSize();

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
    // Called each time the controls have been laid out, with how much larger than drawn
    // the window is: for what a room shows only in the room an enlarged window gives.
    void onLaidOut(std::function<void(QSize extra)> handler) {
        laidOut_.push_back(std::move(handler));
    }

  signals:
    // The window has unloaded: the device got its last commands.
    void unloaded();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createTimers();
    void fillForm();
    void setTabOrder();
    void wireHandlers();
    void Form_Load();
    void Form_Unload();
    // Every control of the window at its place for this size: as drawn at the drawn size;
    // larger, the song list and the plan grid take the room and what lies beside or below
    // them moves with them.
    void layOutControls(QSize size);
    void makeRoomForTitles();
    // The form's adapter over a widget, kept as long as the window.
    template <typename Adapter, typename... Parts>
    Adapter* adapt(Parts&... parts);

    MainWindowServices services_;
    catalogue::ProgramState state_;
    MainControls controls_;
    forms::MainForm form_;
    std::vector<std::unique_ptr<forms::Control>> adapters_;
    std::vector<std::unique_ptr<forms::Timer>> timerAdapters_;
    std::unique_ptr<Subsystems> subsystems_;
    std::unique_ptr<TitleRoom> titleRoom_;

    QTimer timer1_;
    QTimer timer2_;
    std::vector<std::pair<QWidget*, std::function<void()>>> focusIn_;
    std::vector<std::pair<QWidget*, std::function<void()>>> focusOut_;
    std::vector<std::pair<QWidget*, std::function<void(int, int)>>> keyDown_;
    std::function<bool()> closeGuard_;
    std::vector<std::function<void(QSize)>> laidOut_;
    bool unloadedOnce_ = false;
};

QFont formFont();

}  // namespace windows
