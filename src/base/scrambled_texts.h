#pragma once
// The texts kept only in scrambled form: the main window's normal title, the prefix the
// recording clock puts before the time in a minimized window's title, and the five texts
// of the start-up window. Each is turned into plain text with DescifraTexto when asked for.

#include <QLatin1String>
#include <QString>
#include <array>

namespace forms {

enum class StoredText {
    NormalTitle,
    ClockTitlePrefix,
    Label3,
    Label4,
    Label5,
    Label1,
    Label2,
};

// The start-up window sets its labels in this order.
inline constexpr std::array<StoredText, 5> StartupTextsInLoadOrder = {
    StoredText::Label3, StoredText::Label4, StoredText::Label5, StoredText::Label1,
    StoredText::Label2};

// The text as stored: Latin-1 bytes, scrambled.
QLatin1String storedText(StoredText which);
// The text as shown: a copy of the stored text unscrambled with Clave and Periodo.
QString plainText(StoredText which);

QString normalTitle();
QString clockTitlePrefix();
// The plain text of the start-up window's label LabelN, N from 1 to 5; empty for any other N.
QString startupText(int labelNumber);

}  // namespace forms
