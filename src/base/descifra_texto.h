#pragma once
// The few texts that the windows show but that are kept out of the binary in readable
// form are stored scrambled; this turns one of them back into plain text.

#include <QString>
#include <cstdint>

namespace forms {

// The key and period every stored text was scrambled with; every caller passes these.
inline constexpr std::int16_t Clave = 7;
inline constexpr std::int16_t Periodo = 5;

// Stored texts use the Latin-1 codes from the blank up to the last code, so that the
// accented Spanish letters can be written as well as plain ASCII.
inline constexpr int LowestCode = 32;
inline constexpr int HighestCode = 255;
inline constexpr int CodeRangeWidth = HighestCode - LowestCode + 1;

// A double quote cannot stand inside a quoted literal as it is, so the stored texts carry
// this code, below the range, wherever their scrambled form has one.
inline constexpr int MarkerCode = 31;
inline constexpr int DoubleQuoteCode = 34;

// Shifts the character at position i (from 1) up by Clave + ((i - 1) mod Periodo), wrapping
// once from above HighestCode to the low end of the range. The result has the same length.
QString DescifraTexto(QString Texto, std::int16_t Clave, std::int16_t Periodo);

}  // namespace forms
