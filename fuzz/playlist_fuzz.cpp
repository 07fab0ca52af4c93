// The playlist reader on any bytes, as an M3U list next to a small WAV file: it must
// refuse with a reason or lay out a disc that can be played, the same way every time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "backends/playlist.h"
#include "disc_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::DiscFolder folder;
    const QString list = folder.put(QStringLiteral("list.m3u"), data, size);
    cdaudio::DiscLayout layouts[2];
    for (cdaudio::DiscLayout& layout : layouts) {
        QString error;
        const bool ok = cdaudio::readPlaylist(list, &layout, &error);
        if (ok ? !fuzzing::layoutIsSound(layout) : error.isEmpty()) std::abort();
        if (!ok) layout = {};
    }
    if (!fuzzing::sameLayout(layouts[0], layouts[1])) std::abort();
    return 0;
}
