// The unscrambler on any text of the stored range: same length, codes stay in the range,
// and shifting back by the same amounts gives the text again.
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "base/descifra_texto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto clave = static_cast<std::int16_t>(1 + data[0] % 20);
    const auto periodo = static_cast<std::int16_t>(2 + data[1] % 10);
    QString stored;
    for (std::size_t i = 2; i < size; ++i) {
        stored += QChar(forms::LowestCode + data[i] % forms::CodeRangeWidth);
    }
    const QString plain = forms::DescifraTexto(stored, clave, periodo);
    if (plain.size() != stored.size()) std::abort();
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const int code = plain[i].unicode();
        if (code < forms::LowestCode || code > forms::HighestCode) std::abort();
        int back = code - clave - static_cast<int>(i % periodo);
        if (back < forms::LowestCode) back += forms::CodeRangeWidth;
        if (back != stored[i].unicode()) std::abort();
    }
    return 0;
}
