// The cue sheet reader (libcue and what the program makes of its answer) on any bytes,
// as a sheet next to a small WAV file and a raw image: it must refuse with a reason or
// lay out a disc that can be played, and read the same sheet the same way every time,
// whatever sheet it read before (libcue keeps its parser's state in globals).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "backends/cue_sheet.h"
#include "disc_folder.h"

namespace {

fuzzing::DiscFolder& folder() {
    static fuzzing::DiscFolder f;
    return f;
}

// A sheet every run reads first and again after each input.
const char Reference[] =
    "PERFORMER \"Ana\"\nTITLE \"Disco\"\nFILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n"
    "    TITLE \"Uno\"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n"
    "    INDEX 01 00:01:10\n";

cdaudio::DiscLayout readOrAbort(const QString& path, bool mustAccept) {
    cdaudio::DiscLayout layout;
    QString error;
    const bool ok = cdaudio::readCueSheet(path, &layout, &error);
    if (ok ? !fuzzing::layoutIsSound(layout) : error.isEmpty()) std::abort();
    if (mustAccept && !ok) std::abort();
    if (!ok) layout = {};
    return layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const cdaudio::DiscLayout reference = readOrAbort(
        folder().put(QStringLiteral("reference.cue"),
                     reinterpret_cast<const std::uint8_t*>(Reference), sizeof Reference - 1),
        true);
    const QString sheet = folder().put(QStringLiteral("sheet.cue"), data, size);
    const cdaudio::DiscLayout first = readOrAbort(sheet, false);
    const cdaudio::DiscLayout again = readOrAbort(sheet, false);
    if (!fuzzing::sameLayout(first, again)) std::abort();
    const cdaudio::DiscLayout after = readOrAbort(
        folder().put(QStringLiteral("reference.cue"),
                     reinterpret_cast<const std::uint8_t*>(Reference), sizeof Reference - 1),
        true);
    if (!fuzzing::sameLayout(after, reference)) std::abort();
    return 0;
}
