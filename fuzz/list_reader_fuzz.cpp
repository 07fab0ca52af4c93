// The list file reader on any bytes: it must refuse or accept without a fault, and a
// list it accepts must have no fault and read back the same from its own writing.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "lists/list_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const lists::ReadOutcome outcome = lists::readList(bytes);
    if (!outcome.list) {
        if (outcome.refusal.isEmpty()) std::abort();
        return 0;
    }
    if (!lists::listFault(*outcome.list).isEmpty()) std::abort();
    const lists::ReadOutcome again = lists::readList(lists::writeList(*outcome.list));
    if (!again.list || !(*again.list == *outcome.list)) std::abort();
    return 0;
}
