#include "backends/cdio_log.h"

#include <cdio/logging.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace cdaudio {

namespace {

// Past this many different texts a new one is printed without being remembered: a
// failing disc names a new sector in every message.
constexpr std::size_t RememberedTexts = 256;

std::mutex logMutex;
std::set<std::string, std::less<>> printedTexts;

void handleCdioLog(cdio_log_level_t level, const char message[]) {
    const auto ours = static_cast<CdioLogLevel>(level);
    const std::string line = cdioLogLine(ours, message != nullptr ? message : "");
    if (!line.empty()) {
        // The reading thread logs too.
        std::lock_guard lock(logMutex);
        if (!printedTexts.contains(line)) {
            if (printedTexts.size() < RememberedTexts) printedTexts.insert(line);
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
    }
    if (ours == CdioLogLevel::Assert) std::abort();
}

}  // namespace

std::string cdioLogLine(CdioLogLevel level, std::string_view message) {
    if (level != CdioLogLevel::Warn && level != CdioLogLevel::Error &&
        level != CdioLogLevel::Assert)
        return {};
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.remove_suffix(1);
    if (message.empty()) return {};
    std::string line = "grabeta: ";
    line.append(message);
    line.push_back('\n');
    return line;
}

void installCdioLog() {
    static std::once_flag installed;
    std::call_once(installed, [] { cdio_log_set_handler(handleCdioLog); });
}

}  // namespace cdaudio
