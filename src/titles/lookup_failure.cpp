#include "titles/lookup_failure.h"

#include <QLocale>
#include <QTimeZone>

namespace titles {

QString failureText(Failure failure, const QString& host, int status, int seconds) {
    const QString where = host.isEmpty() ? QStringLiteral("MusicBrainz") : host;
    switch (failure) {
        case Failure::None:
        case Failure::Cancelled:
            return {};
        case Failure::NotFound:
            return QString::fromUtf8(NotFoundText);
        case Failure::Offline:
            return QStringLiteral(
                       "No se puede conectar con MusicBrainz (%1). Comprueba la conexión a "
                       "Internet.")
                .arg(where);
        case Failure::HostNotFound:
            return QStringLiteral(
                       "No se encuentra el servidor de MusicBrainz (%1). Comprueba la conexión "
                       "a Internet.")
                .arg(where);
        case Failure::Secure:
            return QStringLiteral(
                       "No se puede establecer una conexión segura con MusicBrainz (%1).")
                .arg(where);
        case Failure::Http:
            return QStringLiteral(
                       "MusicBrainz ha respondido con un error (HTTP %1). Prueba más "
                       "tarde.")
                .arg(status);
        case Failure::Busy:
            if (seconds > 0)
                return QStringLiteral(
                           "MusicBrainz está ocupado y pide esperar %1 s. Prueba más "
                           "tarde.")
                    .arg(seconds);
            return QStringLiteral("MusicBrainz está ocupado. Prueba más tarde.");
        case Failure::Garbage:
            return QStringLiteral("La respuesta de MusicBrainz no se entiende. Prueba más tarde.");
        case Failure::TooLarge:
            return QStringLiteral(
                "La respuesta de MusicBrainz es demasiado grande: no se ha "
                "leído.");
        case Failure::TimedOut:
            return QStringLiteral("MusicBrainz no ha respondido en %1 s. Prueba más tarde.")
                .arg(seconds);
    }
    return {};
}

std::optional<qint64> retryAfterMs(const QByteArray& value, const QDateTime& now) {
    const QByteArray trimmed = value.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    bool number = false;
    const qint64 seconds = trimmed.toLongLong(&number);
    if (number) {
        if (seconds < 0) return std::nullopt;
        return seconds * 1000;
    }
    // An HTTP date: "Sun, 06 Nov 1994 08:49:37 GMT", always in English and in GMT.
    const QDateTime when = QLocale::c().toDateTime(
        QString::fromLatin1(trimmed), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!when.isValid()) return std::nullopt;
    QDateTime utc = when;
    utc.setTimeZone(QTimeZone::utc());
    return std::max<qint64>(0, now.msecsTo(utc));
}

}  // namespace titles
