#include "base/scrambled_texts.h"

#include "base/descifra_texto.h"

namespace forms {
namespace {

// Written with octal escapes where a byte is not plain ASCII, so that no hex escape can
// swallow the character after it.
constexpr char NormalTitleBytes[] = "@jXXZmY\367L&'(";
constexpr char ClockTitlePrefixBytes[] = "@jXXVg\134f\366";
constexpr char Label3Bytes[] = "<gg_V\371[XdXbge[h\371\134\134\3668=\370X\366XZkj[im]%";
constexpr char Label4Bytes[] =
    "@m\344W\365eY\367]gZZXY^\354f\367o\365Zn`iV\371\134\134\366XZ\134X\366XZeY_d\371\134\134\3668="
    "&";
constexpr char Label5Bytes[] = "K]gWgm]\367bVl\370ZWc\134afdZl\370\134d\365:\370p\3667'";
constexpr char Label1Bytes[] =
    "Ige]V\371dX\366ee]k_cZ\370X\366\134kYYWg\371YejZl\370[[\365imciVk\370GbVr\370p\366ch\370kefn]"
    "\367[a\371d\134Yihj\367ZZ\371;;\366bb]ejgZk\367ij^fX\366jgY\367YVg[`\351c'\370:kVg\134f\366Ze"
    "\370ghd`jXcV\371k\134\366ah\370g_YZ$\367YVfZ`[\365^d\367Z^l[f\366d\371\134\340\366aZ\370mkZelX"
    "\366V\371dX\366XbfkW#";
constexpr char Label2Bytes[] = "@jXXZmY\367#\365o]ii^\354f\367'#)";

template <std::size_t N>
QLatin1String view(const char (&bytes)[N]) {
    return QLatin1String(bytes, static_cast<qsizetype>(N - 1));
}

}  // namespace

QLatin1String storedText(StoredText which) {
    switch (which) {
        case StoredText::NormalTitle:
            return view(NormalTitleBytes);
        case StoredText::ClockTitlePrefix:
            return view(ClockTitlePrefixBytes);
        case StoredText::Label3:
            return view(Label3Bytes);
        case StoredText::Label4:
            return view(Label4Bytes);
        case StoredText::Label5:
            return view(Label5Bytes);
        case StoredText::Label1:
            return view(Label1Bytes);
        case StoredText::Label2:
            return view(Label2Bytes);
    }
    return {};
}

QString plainText(StoredText which) {
    return DescifraTexto(QString(storedText(which)), Clave, Periodo);
}

QString normalTitle() {
    return plainText(StoredText::NormalTitle);
}

QString clockTitlePrefix() {
    return plainText(StoredText::ClockTitlePrefix);
}

QString startupText(int labelNumber) {
    switch (labelNumber) {
        case 1:
            return plainText(StoredText::Label1);
        case 2:
            return plainText(StoredText::Label2);
        case 3:
            return plainText(StoredText::Label3);
        case 4:
            return plainText(StoredText::Label4);
        case 5:
            return plainText(StoredText::Label5);
        default:
            return {};
    }
}

}  // namespace forms
