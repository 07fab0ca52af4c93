#pragma once
// How the program starts: the start-up window shows while the main window loads behind
// it, then hands over to it.

#include <QObject>
#include <memory>

#include "windows/main_window.h"

namespace windows {

class Startup : public QObject {
    Q_OBJECT
public:
    explicit Startup(MainWindowServices services, QObject* parent = nullptr);
    ~Startup() override;
    void begin();
    MainWindow* mainWindow() const { return main_.get(); }

signals:
    void mainWindowLoaded(MainWindow& window);
    void mainWindowShown(MainWindow& window);

private:
    MainWindowServices services_;
    std::unique_ptr<MainWindow> main_;
};

}  // namespace windows
