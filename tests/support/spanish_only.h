#pragma once
// The words of the libraries' own error texts (Qt's files, the C library, libsndfile)
// that must not reach a box of a program that speaks Spanish.

#include <QRegularExpression>
#include <QString>

namespace support {

// The first such word in text, empty when there is none.
inline QString englishWord(const QString& text) {
    static const QRegularExpression words(
        QStringLiteral("\\b(file|filename|directory|existing|writable|space|device|denied|"
                       "permission|unknown|refers|such|decoder|cannot|failed|read-only|not|no "
                       "space|left on)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = words.match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

}  // namespace support
