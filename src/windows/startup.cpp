#include "windows/startup.h"

#include <QTimer>
#include <utility>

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
    // From the event loop, once the window is on the screen and the start-up window's
    // tick has returned: a box waits in an event loop of its own.
    QTimer::singleShot(0, this, &Startup::tellNotices);
}

void Startup::tellNotices() {
    const QStringList notices = std::exchange(notices_, {});
    for (const QString& notice : notices) {
        if (!main_) return;
        services_.boxes.show(notice, forms::Style::Exclamation, QStringLiteral("Aviso"));
    }
    if (main_) emit noticesTold();
}

}  // namespace windows
