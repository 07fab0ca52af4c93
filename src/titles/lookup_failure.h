#pragma once
// How a look-up can end without titles, and what the user is told of each: one message a
// kind, in Spanish. The network adapter sorts its errors into these kinds; the texts and
// the reading of a busy service's Retry-After are here, tested without a network.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace titles {

enum class Failure {
    None,
    NotFound,      // the service does not know the disc (404, or no medium that fits)
    Offline,       // no connection could be made
    HostNotFound,  // the service's name did not resolve
    Secure,        // the secure connection failed
    Http,          // the service answered with an HTTP error
    Busy,          // 503 again after waiting what Retry-After asked, or more than there is time for
    Garbage,       // the answer is not the service's JSON
    TooLarge,      // the answer passed the size limit
    TimedOut,      // no whole answer within the time allowed
    Cancelled,     // the user cancelled: nothing is told
};

inline constexpr const char* NotFoundText = "MusicBrainz no conoce este disco";

// What the user is told; empty for None and Cancelled. host: the service's host name;
// status: the HTTP status; seconds: the time allowed (TimedOut) or asked to wait (Busy).
QString failureText(Failure failure, const QString& host = {}, int status = 0, int seconds = 0);

// A Retry-After value as milliseconds from now: whole seconds or an HTTP date. Nothing for
// a value that is neither; a date past gives 0.
std::optional<qint64> retryAfterMs(const QByteArray& value, const QDateTime& now);

}  // namespace titles
