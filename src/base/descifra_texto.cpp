#include "base/descifra_texto.h"

namespace forms {

QString DescifraTexto(QString Texto, std::int16_t Clave, std::int16_t Periodo) {
    int extraShift = 0;
    for (qsizetype i = 1; i <= Texto.size(); ++i) {
        QChar& character = Texto[i - 1];
        int code = character.unicode() == MarkerCode ? DoubleQuoteCode : character.unicode();
        code += Clave + extraShift;
        if (code > HighestCode) {
            code -= CodeRangeWidth;
        }
        character = QChar(static_cast<char16_t>(code));
        // A period below 1 would divide by zero; such a caller simply gets no extra shift.
        extraShift = Periodo > 0 ? static_cast<int>(i % Periodo) : 0;
    }
    return Texto;
}

}  // namespace forms
