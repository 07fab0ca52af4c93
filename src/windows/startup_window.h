#pragma once
// The start-up window `Inicio`: a picture and two framed blocks of text, shown while the
// main window loads behind it. Its timer counts the ticks; the owner loads and shows the
// main window when the window asks for it.

#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;

namespace windows {

class StartupWindow : public QWidget {
    Q_OBJECT
  public:
    // Creating the window loads it: it is centred, its texts are set and its timer runs.
    explicit StartupWindow(QWidget* parent = nullptr);

    std::int16_t contador() const { return Contador; }
    QTimer& timer1() { return timer1_; }

    // One tick of Timer1; the timer calls it every 500 ms, tests call it themselves.
    void Timer1_Timer();

  signals:
    // First tick: the main window is to be loaded, and to stay hidden.
    void loadMainWindow();
    // Fourth tick: the start-up window has closed; the main window is to be shown.
    void showMainWindow();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void createControls();
    void Form_Load();

    std::int16_t Contador = 0;
    QTimer timer1_;
    // Label1 .. Label5, by the number in their name.
    std::array<QLabel*, 6> labels_{};
};

}  // namespace windows
