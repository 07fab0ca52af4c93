#pragma once
// libcdio's own messages. Left alone, libcdio prints its warnings on standard output with
// a prefix of its own and ends the program on an error. Ours go to standard error in the
// program's voice, each text once, so that a drive asked again and again while it has no
// disc does not repeat itself; debug and info messages are for libcdio's developers.

#include <string>
#include <string_view>

namespace cdaudio {

// libcdio's levels, with its numbers.
enum class CdioLogLevel { Debug = 1, Info, Warn, Error, Assert };

// The line for standard error ("grabeta: ...\n"), or empty for a message that is dropped.
std::string cdioLogLine(CdioLogLevel level, std::string_view message);

// Replaces libcdio's log handler by ours; any number of calls install it once. A failed
// assertion still aborts, as libcdio expects, once its message is out.
void installCdioLog();

}  // namespace cdaudio
