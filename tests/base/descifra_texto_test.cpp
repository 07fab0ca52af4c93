#include "base/descifra_texto.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "base/scrambled_texts.h"

namespace forms {
namespace {

// The inverse of DescifraTexto, kept here only: the program itself never scrambles.
QString scramble(const QString& plain, int clave, int periodo) {
    QString scrambled = plain;
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        int code = scrambled[i].unicode() - clave - static_cast<int>(i % periodo);
        if (code < LowestCode) {
            code += CodeRangeWidth;
        }
        if (code == DoubleQuoteCode) {
            code = MarkerCode;
        }
        scrambled[i] = QChar(static_cast<char16_t>(code));
    }
    return scrambled;
}

QString codes(std::initializer_list<int> list) {
    QString text;
    for (const int code : list) {
        text += QChar(static_cast<char16_t>(code));
    }
    return text;
}

bool isPrintableLatin1(QChar character) {
    const char16_t code = character.unicode();
    return (code >= 32 && code <= 126) || (code >= 160 && code <= 255);
}

TEST(DescifraTexto, EmptyTextStaysEmpty) {
    EXPECT_TRUE(DescifraTexto(QString(), Clave, Periodo).isEmpty());
    EXPECT_TRUE(DescifraTexto(QStringLiteral(""), 3, 2).isEmpty());
}

TEST(DescifraTexto, ExtraShiftCountsUpAndStartsAgainAfterThePeriod) {
    const struct {
        std::int16_t clave;
        std::int16_t periodo;
    } keys[] = {{Clave, Periodo}, {1, 2}, {3, 4}, {10, 7}};
    for (const auto& key : keys) {
        const QString text(3 * key.periodo + 1, u'A');
        const QString plain = DescifraTexto(text, key.clave, key.periodo);
        ASSERT_EQ(plain.size(), text.size());
        for (qsizetype i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(plain[i].unicode(), u'A' + key.clave + i % key.periodo)
                << "key " << key.clave << " period " << key.periodo << " position " << i + 1;
        }
    }
}

TEST(DescifraTexto, WrapsOnlyAboveTheHighestCode) {
    // Position 1 is shifted by Clave alone, position 3 by Clave + 2.
    EXPECT_EQ(DescifraTexto(codes({HighestCode - Clave}), Clave, Periodo), codes({HighestCode}));
    EXPECT_EQ(DescifraTexto(codes({HighestCode - Clave + 1}), Clave, Periodo), codes({LowestCode}));
    EXPECT_EQ(DescifraTexto(codes({65, 65, HighestCode - Clave - 2}), Clave, Periodo),
              codes({65 + Clave, 66 + Clave, HighestCode}));
    EXPECT_EQ(DescifraTexto(codes({65, 65, HighestCode - Clave - 1}), Clave, Periodo),
              codes({65 + Clave, 66 + Clave, LowestCode}));
    // The wrap takes off the width of the range once, whatever the code.
    EXPECT_EQ(DescifraTexto(codes({HighestCode}), Clave, Periodo),
              codes({HighestCode + Clave - CodeRangeWidth}));
}

TEST(DescifraTexto, MarkerGivesWhatADoubleQuoteGivesAtItsPosition) {
    const QString withQuotes = QStringLiteral("a\"bc\"de\"f");
    QString withMarkers = withQuotes;
    withMarkers.replace(u'"', QChar(static_cast<char16_t>(MarkerCode)));
    const QString expected = DescifraTexto(withQuotes, Clave, Periodo);
    EXPECT_EQ(DescifraTexto(withMarkers, Clave, Periodo), expected);
    EXPECT_EQ(expected[1].unicode(), DoubleQuoteCode + Clave + 1);
    EXPECT_EQ(DescifraTexto(codes({MarkerCode}), Clave, Periodo), codes({DoubleQuoteCode + Clave}));
    // A plain double quote comes from the marker too.
    const QString quote = QStringLiteral("\"");
    EXPECT_EQ(DescifraTexto(scramble(quote, Clave, Periodo), Clave, Periodo), quote);
}

TEST(DescifraTexto, LeavesTheCallersTextAlone) {
    const QString stored = QString(storedText(StoredText::Label2));
    const QString copy = stored;
    (void)DescifraTexto(stored, Clave, Periodo);
    EXPECT_EQ(stored, copy);
}

TEST(DescifraTexto, UndoesTheScramblingOfAnyTextInTheRange) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> code(LowestCode, HighestCode);
    std::uniform_int_distribution<int> length(0, 200);
    int markers = 0;
    for (int round = 0; round < 300; ++round) {
        QString plain;
        for (int n = length(random); n > 0; --n) {
            plain += QChar(static_cast<char16_t>(code(random)));
        }
        const QString scrambled = scramble(plain, Clave, Periodo);
        markers += static_cast<int>(scrambled.count(QChar(static_cast<char16_t>(MarkerCode))));
        EXPECT_FALSE(scrambled.contains(u'"'));
        ASSERT_EQ(DescifraTexto(scrambled, Clave, Periodo), plain) << "round " << round;
    }
    EXPECT_GT(markers, 0);
}

struct StoredCase {
    StoredText which;
    int startupLabel;  // 0 for the texts of the main window
    const char* plainUtf8;
};

const StoredCase storedCases[] = {
    {StoredText::NormalTitle, 0, "Grabeta V1.0"},
    {StoredText::ClockTitlePrefix, 0, "Grabando "},
    {StoredText::Label3, 3, "Copia canciones de CD a cassette."},
    {StoredText::Label4, 4, "Guía la grabación y avisa de cada cambio de CD."},
    {StoredText::Label5, 5, "Reparte las canciones en A y B."},
    {StoredText::Label1, 1,
     "Ponga la pletina a grabar antes de pulsar Play y no toque el lector de CD mientras "
     "suena una canción. Cuando el programa se lo pida, cambie el disco o dé la vuelta a la "
     "cinta."},
    {StoredText::Label2, 2, "Grabeta - versión 1.0"},
};

TEST(ScrambledTexts, StartupTextsHaveTheLengthsTheirLabelsAreMadeFor) {
    const struct {
        StoredText which;
        qsizetype length;
    } cases[] = {{StoredText::Label3, 33},
                 {StoredText::Label4, 47},
                 {StoredText::Label5, 31},
                 {StoredText::Label1, 175},
                 {StoredText::Label2, 21}};
    for (const auto& c : cases) {
        EXPECT_EQ(storedText(c.which).size(), c.length) << static_cast<int>(c.which);
        EXPECT_EQ(plainText(c.which).size(), c.length) << static_cast<int>(c.which);
    }
}

TEST(ScrambledTexts, StoredFormsUnscrambleToTheirWording) {
    for (const StoredCase& c : storedCases) {
        const QString plain = QString::fromUtf8(c.plainUtf8);
        const QString stored(storedText(c.which));
        EXPECT_EQ(stored, scramble(plain, Clave, Periodo)) << c.plainUtf8;
        EXPECT_EQ(plainText(c.which), plain);
        if (c.startupLabel != 0) {
            EXPECT_EQ(startupText(c.startupLabel), plain);
        }
        for (const QChar character : stored) {
            const int code = character.unicode();
            EXPECT_TRUE(code == MarkerCode || (code >= LowestCode && code <= HighestCode))
                << c.plainUtf8;
            EXPECT_NE(code, DoubleQuoteCode) << c.plainUtf8;
        }
        for (const QChar character : plainText(c.which)) {
            EXPECT_TRUE(isPrintableLatin1(character)) << c.plainUtf8;
        }
    }
    EXPECT_EQ(normalTitle(), QStringLiteral("Grabeta V1.0"));
    EXPECT_EQ(clockTitlePrefix(), QStringLiteral("Grabando "));
    EXPECT_TRUE(startupText(0).isEmpty());
    EXPECT_TRUE(startupText(6).isEmpty());
}

TEST(ScrambledTexts, NothingIsStoredInPlainForm) {
    for (const StoredCase& c : storedCases) {
        const QString stored(storedText(c.which));
        EXPECT_NE(stored, plainText(c.which));
        // Not even a word of it.
        for (const QString& word : plainText(c.which).split(u' ', Qt::SkipEmptyParts)) {
            if (word.size() >= 4) {
                EXPECT_FALSE(stored.contains(word)) << word.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace forms
