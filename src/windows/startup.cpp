#include "windows/startup.h"

namespace windows {

Startup::Startup(MainWindowServices services, QObject* parent)
    : QObject(parent), services_(services) {}

Startup::~Startup() = default;

void Startup::begin() {
    main_ = std::make_unique<MainWindow>(services_);
    emit mainWindowLoaded(*main_);
    main_->show();
    emit mainWindowShown(*main_);
}

}  // namespace windows
