#include "windows/startup.h"

#include "windows/startup_window.h"

namespace windows {

Startup::Startup(MainWindowServices services, QObject* parent)
    : QObject(parent), services_(services) {}

// The start-up window deletes itself once closed; one still open goes with its owner.
Startup::~Startup() {
    delete inicio_.data();
}

StartupWindow* Startup::startupWindow() const {
    return inicio_.data();
}

void Startup::begin() {
    inicio_ = new StartupWindow();
    connect(inicio_.data(), &StartupWindow::loadMainWindow, this, &Startup::loadMainWindow);
    connect(inicio_.data(), &StartupWindow::showMainWindow, this, &Startup::showMainWindow);
    inicio_->show();
}

void Startup::loadMainWindow() {
    main_ = std::make_unique<MainWindow>(services_);
    emit mainWindowLoaded(*main_);
}

void Startup::showMainWindow() {
    if (!main_) return;
    main_->show();
    emit mainWindowShown(*main_);
}

}  // namespace windows
