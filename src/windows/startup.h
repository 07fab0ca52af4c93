#pragma once
// How the program starts: the start-up window shows while the main window loads behind
// it, then hands over to it.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "windows/main_window.h"

namespace windows {

class StartupWindow;

class Startup : public QObject {
    Q_OBJECT
  public:
    explicit Startup(MainWindowServices services, QObject* parent = nullptr);
    ~Startup() override;
    // Shows the start-up window; its ticks load the main window and then show it.
    void begin();
    // Told once in the main window, each in its own box, right after it is first shown:
    // what the program lacks, for a person who sees no standard error.
    void setNotices(const QStringList& notices) { notices_ = notices; }
    MainWindow* mainWindow() const { return main_.get(); }
    // The start-up window while it exists (null before begin and once it has gone).
    StartupWindow* startupWindow() const;

  signals:
    void mainWindowLoaded(MainWindow& window);
    void mainWindowShown(MainWindow& window);
    // The notices have been told (or there were none): the user may go on.
    void noticesTold();

  private:
    void loadMainWindow();
    void showMainWindow();
    void tellNotices();

    MainWindowServices services_;
    QPointer<StartupWindow> inicio_;
    std::unique_ptr<MainWindow> main_;
    QStringList notices_;
};

}  // namespace windows
