#include "backends/cue_text.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "backends/cue_sheet.h"

namespace cdaudio {

namespace {

constexpr int MaxTracks = 99;
constexpr int MaxIndex = 99;
constexpr int SecondsPerMinute = 60;
constexpr int FramesPerSecond = 75;
// libcue copies a string into a buffer of 1024 bytes; a title is cut well before.
constexpr qsizetype LongestText = 900;
constexpr qsizetype LongestQuotedLine = 40;

bool fail(QString* error, const QString& text) {
    if (error != nullptr) *error = text;
    return false;
}

// Bytes no text file holds: a sheet with them is some other file named .cue.
bool looksBinary(const QByteArray& bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A) return true;
    }
    return false;
}

// Keywords whose lines say nothing the disc needs.
bool ignoredKeyword(const QString& word) {
    static const QStringList words = {
        QStringLiteral("REM"),       QStringLiteral("CATALOG"),  QStringLiteral("CDTEXTFILE"),
        QStringLiteral("FLAGS"),     QStringLiteral("ISRC"),     QStringLiteral("SONGWRITER"),
        QStringLiteral("COMPOSER"),  QStringLiteral("ARRANGER"), QStringLiteral("MESSAGE"),
        QStringLiteral("DISC_ID"),   QStringLiteral("GENRE"),    QStringLiteral("TOC_INFO1"),
        QStringLiteral("TOC_INFO2"), QStringLiteral("UPC_EAN"),  QStringLiteral("SIZE_INFO")};
    return words.contains(word);
}

bool knownMode(const QString& mode) {
    static const QStringList modes = {QStringLiteral("AUDIO"),      QStringLiteral("MODE1/2048"),
                                      QStringLiteral("MODE1/2352"), QStringLiteral("MODE2/2336"),
                                      QStringLiteral("MODE2/2048"), QStringLiteral("MODE2/2342"),
                                      QStringLiteral("MODE2/2332"), QStringLiteral("MODE2/2352")};
    return modes.contains(mode);
}

// The type words libcue knows; a sound file of another type word is decoded by what it
// holds anyway.
QString libcueFileType(const QString& type) {
    static const QStringList types = {QStringLiteral("BINARY"), QStringLiteral("MOTOROLA"),
                                      QStringLiteral("AIFF"),   QStringLiteral("WAVE"),
                                      QStringLiteral("MP3"),    QStringLiteral("FLAC")};
    return types.contains(type) ? type : QStringLiteral("WAVE");
}

// A quoted string, or the rest of the line. libcue's strings cannot hold a quote, and a
// backslash before the closing one would run the string on.
QString textValue(const QString& rest) {
    QString value = rest;
    if (value.startsWith(QLatin1Char('"'))) {
        const qsizetype close = value.lastIndexOf(QLatin1Char('"'));
        value = close > 0 ? value.mid(1, close - 1) : value.mid(1);
    }
    value.replace(QLatin1Char('"'), QLatin1Char('\''));
    while (value.endsWith(QLatin1Char('\\'))) value.chop(1);
    return value.left(LongestText);
}

QByteArray quoted(const QString& value) {
    return '"' + value.toUtf8() + '"';
}

// mm:ss:ff with seconds under 60 and frames under 75, or a plain count of frames.
bool validTime(const QString& text) {
    static const QRegularExpression msf(QStringLiteral(R"(^(\d{1,3}):(\d{1,2}):(\d{1,2})$)"));
    static const QRegularExpression frames(QStringLiteral(R"(^\d{1,7}$)"));
    if (frames.match(text).hasMatch()) return true;
    const QRegularExpressionMatch m = msf.match(text);
    return m.hasMatch() && m.captured(2).toInt() < SecondsPerMinute &&
           m.captured(3).toInt() < FramesPerSecond;
}

class Checker {
  public:
    Checker(QString sheet, CheckedCue* out) : sheet_(std::move(sheet)), out_(out) {}

    bool line(int number, const QString& text, QString* error);
    bool finish(QString* error);

  private:
    bool file(const QString& rest, QString* error);
    bool track(const QString& rest, QString* error);
    bool index(const QString& rest, QString* error);
    bool gap(const QString& word, const QString& rest, QString* error);
    bool trackDone(QString* error) const;
    QString badTime(const QString& time) const;
    QString notUnderstood() const;
    void put(const QByteArray& line) { out_->text += line + '\n'; }

    const QString sheet_;
    CheckedCue* const out_;
    int lineNumber_ = 0;
    QString lineText_;
    bool haveFile_ = false;
    // A FILE line that is for the next track: libcue takes one only.
    bool fileForNextTrack_ = false;
    int tracks_ = 0;
    bool hasIndex1_ = false;
};

bool Checker::line(int number, const QString& text, QString* error) {
    lineNumber_ = number;
    lineText_ = text;
    static const QRegularExpression split(QStringLiteral(R"(^(\S+)\s*(.*)$)"));
    const QRegularExpressionMatch m = split.match(text);
    const QString word = m.captured(1).toUpper();
    const QString rest = m.captured(2).trimmed();
    if (ignoredKeyword(word)) return true;
    if (word == QLatin1String("FILE")) return file(rest, error);
    if (word == QLatin1String("TRACK")) return track(rest, error);
    if (word == QLatin1String("INDEX")) return index(rest, error);
    if (word == QLatin1String("PREGAP") || word == QLatin1String("POSTGAP"))
        return gap(word, rest, error);
    if (word == QLatin1String("TITLE") || word == QLatin1String("PERFORMER")) {
        put(word.toLatin1() + ' ' + quoted(textValue(rest)));
        return true;
    }
    return fail(error, notUnderstood());
}

bool Checker::file(const QString& rest, QString* error) {
    QString name;
    QString type;
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
        if (close < 0) return fail(error, notUnderstood());
        name = rest.mid(1, close - 1);
        type = rest.mid(close + 1).trimmed();
    } else {
        const qsizetype space = rest.indexOf(QRegularExpression(QStringLiteral(R"(\s)")));
        name = space < 0 ? rest : rest.left(space);
        type = space < 0 ? QString() : rest.mid(space).trimmed();
    }
    type = type.toUpper();
    if (name.isEmpty() || name.size() > LongestText || type.contains(QLatin1Char(' ')))
        return fail(error, notUnderstood());
    if (fileForNextTrack_) {
        return fail(error, QStringLiteral("La hoja %1 nombra en la línea %2 un archivo más antes "
                                          "de la pista que lo usa; solo puede nombrar uno.")
                               .arg(sheet_)
                               .arg(lineNumber_));
    }
    // libcue gives the file to the track it is in until that track has its INDEX 01.
    fileForNextTrack_ = tracks_ == 0 || hasIndex1_;
    haveFile_ = true;
    out_->fileTypes.insert(name, type);
    put("FILE " + quoted(name) + ' ' + libcueFileType(type).toLatin1());
    return true;
}

bool Checker::track(const QString& rest, QString* error) {
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,3})\s+(\S+)$)"));
    const QRegularExpressionMatch m = form.match(rest);
    if (!m.hasMatch()) return fail(error, notUnderstood());
    if (!trackDone(error)) return false;
    ++tracks_;
    if (tracks_ > MaxTracks || m.captured(1).toInt() > MaxTracks) {
        return fail(error, QStringLiteral("La hoja %1 tiene más de %2 pistas, y un CD no puede "
                                          "tener más de %2.")
                               .arg(sheet_)
                               .arg(MaxTracks));
    }
    const QString mode = m.captured(2).toUpper();
    if (!knownMode(mode)) {
        return fail(error, QStringLiteral("La pista %1 de la hoja %2 es de un tipo que no se "
                                          "conoce («%3»).")
                               .arg(tracks_)
                               .arg(sheet_, m.captured(2)));
    }
    if (!haveFile_) {
        return fail(error, QStringLiteral("La hoja %1 no dice en qué archivo está la pista %2.")
                               .arg(sheet_)
                               .arg(tracks_));
    }
    fileForNextTrack_ = false;
    hasIndex1_ = false;
    put(QStringLiteral("TRACK %1 %2").arg(tracks_, 2, 10, QLatin1Char('0')).arg(mode).toLatin1());
    return true;
}

bool Checker::index(const QString& rest, QString* error) {
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,2})\s+(\S+)$)"));
    const QRegularExpressionMatch m = form.match(rest);
    if (tracks_ == 0 || fileForNextTrack_ || !m.hasMatch() || m.captured(1).toInt() > MaxIndex)
        return fail(error, notUnderstood());
    if (!validTime(m.captured(2))) return fail(error, badTime(m.captured(2)));
    if (m.captured(1).toInt() == 1) hasIndex1_ = true;
    put("INDEX " + m.captured(1).toLatin1() + ' ' + m.captured(2).toLatin1());
    return true;
}

bool Checker::gap(const QString& word, const QString& rest, QString* error) {
    if (tracks_ == 0 || fileForNextTrack_ || rest.contains(QLatin1Char(' ')))
        return fail(error, notUnderstood());
    if (!validTime(rest)) return fail(error, badTime(rest));
    put(word.toLatin1() + ' ' + rest.toLatin1());
    return true;
}

bool Checker::trackDone(QString* error) const {
    if (tracks_ == 0 || hasIndex1_) return true;
    return fail(error, QStringLiteral("La pista %1 de la hoja %2 no tiene INDEX 01, que dice "
                                      "dónde empieza.")
                           .arg(tracks_)
                           .arg(sheet_));
}

bool Checker::finish(QString* error) {
    if (tracks_ == 0)
        return fail(error, QStringLiteral("La hoja %1 no tiene ninguna pista.").arg(sheet_));
    return trackDone(error);
}

QString Checker::badTime(const QString& time) const {
    return QStringLiteral(
               "La línea %1 de la hoja %2 tiene el tiempo «%3», que no es válido: se "
               "escribe minutos:segundos:fracciones, con los segundos de 00 a 59 y "
               "las fracciones de 00 a 74.")
        .arg(lineNumber_)
        .arg(sheet_, time);
}

QString Checker::notUnderstood() const {
    QString shown = lineText_;
    if (shown.size() > LongestQuotedLine) shown = shown.left(LongestQuotedLine) + QChar(0x2026);
    return QStringLiteral("La línea %1 de la hoja %2 no es de una hoja CUE: «%3».")
        .arg(lineNumber_)
        .arg(sheet_, shown);
}

}  // namespace

bool checkCueText(const QByteArray& bytes, const QString& sheetName, CheckedCue* out,
                  QString* error) {
    out->text.clear();
    out->fileTypes.clear();
    const QByteArray utf8 = cueSheetText(bytes);
    if (looksBinary(utf8)) {
        return fail(error,
                    QStringLiteral("%1 no es una hoja CUE, sino un archivo binario (una hoja CUE "
                                   "es un texto).")
                        .arg(sheetName));
    }
    Checker checker(sheetName, out);
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = QString::fromUtf8(lines[i]).trimmed();
        if (text.isEmpty()) continue;
        if (!checker.line(int(i) + 1, text, error)) return false;
    }
    return checker.finish(error);
}

}  // namespace cdaudio
