// The lenient reading of typed numbers on any text: never NaN, never a crash, and blanks
// anywhere change nothing.
#include <QString>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "catalogue/time_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const double value = catalogue::readNumber(text);
    if (std::isnan(value)) std::abort();
    if (catalogue::readNumber(text) != value) std::abort();
    QString spaced;
    for (QChar c : text) spaced += QStringLiteral(" ") + c;
    if (catalogue::readNumber(spaced) != value) std::abort();
    // What every caller does with it must not overflow either.
    (void)catalogue::sideSeconds(value);
    (void)catalogue::roundHalfEven16(value);
    (void)catalogue::roundHalfEven32(value * 1000);
    return 0;
}
