/*
 * Turns one disc into one finished() signal, from the cache or from an HTTP query. start() arms
 * the deadline and then sendTimer_, which spaces the requests; send() issues the query, and the
 * reply's signals fill body_ until onReplyFinished judges the status. A 503 may lead back to
 * sendTimer_ and a second send() under the same deadline. Failures go through fail() to finish(),
 * which clears running_ before it emits. lastRequest_ outlives a look-up, so the spacing also
 * holds between one and the next.
 */
#include "lookup/title_lookup.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QtGlobal>
#include <algorithm>

namespace lookup {

namespace {

const QString DefaultService = QStringLiteral("https://musicbrainz.org");

// Rounds up, so a short wait is not told as 0: 1 ms gives 1, 1000 gives 1 and 1001 gives 2.
int wholeSeconds(qint64 ms) {
    return static_cast<int>((ms + 999) / 1000);
}

}  // namespace

LookupOptions LookupOptions::standard() {
    LookupOptions options;
    options.base = serviceUrl();
    // GRABETA_MUSICBRAINZ_CACHE puts the answers elsewhere (the tests' own folder).
    const QString cache = qEnvironmentVariable("GRABETA_MUSICBRAINZ_CACHE").trimmed();
    options.cacheFolder = cache.isEmpty() ? titles::AnswerCache::defaultFolder() : cache;
    return options;
}

QUrl serviceUrl() {
    const QString given = qEnvironmentVariable("GRABETA_MUSICBRAINZ_URL").trimmed();
    QUrl url(given, QUrl::StrictMode);
    // A value without a host, such as a bare localhost, which parses as a path, falls back to the
    // default service.
    if (!given.isEmpty() && url.isValid() && !url.host().isEmpty()) return url;
    return QUrl(DefaultService);
}

QString userAgent() {
    return QStringLiteral("Grabeta/%1 ( grabeta@users.noreply.github.com )")
        .arg(QStringLiteral(GRABETA_VERSION));
}

QUrl queryUrl(const QUrl& base, const titles::DiscIdentity& disc) {
    QUrl url = base;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // A base with a path of its own keeps it: /mb/ loses its last slash and becomes
    // /mb/ws/2/discid/ plus the disc's id.
    url.setPath(path + QStringLiteral("/ws/2/discid/") + disc.pathId());
    // The table's '+' stand as they are: the service splits the parameter on them. No CD
    // stubs: they are not releases and carry no media to match.
    url.setQuery(QStringLiteral("toc=%1&cdstubs=no&inc=recordings+artist-credits&fmt=json")
                     .arg(disc.toc.parameter()),
                 QUrl::StrictMode);
    url.setFragment({});
    return url;
}

titles::Failure failureOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::NoError:
            return titles::Failure::None;
        case QNetworkReply::HostNotFoundError:
            return titles::Failure::HostNotFound;
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::InsecureRedirectError:
            return titles::Failure::Secure;
        case QNetworkReply::TimeoutError:
            return titles::Failure::TimedOut;
        case QNetworkReply::OperationCanceledError:
            return titles::Failure::Cancelled;
        default:
            // Refused, reset, no route, no network, a proxy that failed: no connection.
            return titles::Failure::Offline;
    }
}

TitleLookup::TitleLookup(LookupOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      cache_(options_.cacheFolder),
      network_(new QNetworkAccessManager(this)) {
    sendTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the interval is a floor.
    sendTimer_.setTimerType(Qt::PreciseTimer);
    deadline_.setSingleShot(true);
    connect(&sendTimer_, &QTimer::timeout, this, &TitleLookup::send);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { fail(titles::Failure::TimedOut, 0, wholeSeconds(options_.timeoutMs)); });
}

TitleLookup::~TitleLookup() {
    dropReply();
}

bool TitleLookup::start(const titles::DiscIdentity& disc) {
    if (running_) return false;
    running_ = true;
    retried_ = false;
    const quint64 lookUp = ++startedCount_;
    disc_ = disc;
    body_.clear();
    if (const std::optional<QByteArray> kept = cache_.find(disc)) {
        LookupResult result;
        result.releases = titles::parseReleases(*kept).value_or(std::vector<titles::Release>{});
        result.fromCache = true;
        // Not for a look-up started after this one was cancelled.
        QTimer::singleShot(0, this, [this, result, lookUp] {
            if (running_ && startedCount_ == lookUp) finish(result);
        });
        return true;
    }
    started_.start();
    // Armed before the wait for sendTimer_, so the time spent spacing requests counts towards the
    // limit.
    deadline_.start(options_.timeoutMs);
    // With no request yet, the whole interval counts as passed and the query goes out at once.
    // With an interval of 1000, a request 300 ms ago gives a wait of 700, and one 2500 ms ago
    // gives 0.
    const qint64 since = lastRequest_.isValid() ? lastRequest_.elapsed() : options_.intervalMs;
    sendTimer_.start(static_cast<int>(std::max<qint64>(0, options_.intervalMs - since)));
    return true;
}

void TitleLookup::cancel() {
    if (running_) fail(titles::Failure::Cancelled);
}

void TitleLookup::send() {
    QNetworkRequest request(queryUrl(options_.base, disc_));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setRawHeader("Accept", "application/json");
    // On a retry this drops the body of the 503 answer, which would otherwise run into the new
    // one.
    body_.clear();
    lastRequest_.start();
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &TitleLookup::onMetaData);
    connect(reply_, &QNetworkReply::readyRead, this, &TitleLookup::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &TitleLookup::onReplyFinished);
}

void TitleLookup::onMetaData() {
    if (!reply_) return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Gives up on the declared length before the body is taken in; onReadyRead still counts the
    // bytes, since the header may be absent or wrong.
    if (length.isValid() && length.toLongLong() > options_.bodyLimit)
        fail(titles::Failure::TooLarge);
}

void TitleLookup::onReadyRead() {
    if (!reply_) return;
    body_ += reply_->readAll();
    if (body_.size() > options_.bodyLimit) fail(titles::Failure::TooLarge);
}

void TitleLookup::onReplyFinished() {
    if (!reply_) return;
    body_ += reply_->readAll();
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply_->error();
    const QByteArray retryAfter = reply_->rawHeader("Retry-After");
    dropReply();
    if (body_.size() > options_.bodyLimit) return fail(titles::Failure::TooLarge);
    if (status == 0) {
        // Without an HTTP status the network error decides the failure; a reply that has no error
        // either is told as Garbage.
        const titles::Failure failure = failureOf(error);
        return fail(failure == titles::Failure::None ? titles::Failure::Garbage : failure);
    }
    if (status == 404) return fail(titles::Failure::NotFound);
    if (status == 503) {
        // A missing or short Retry-After is raised to the interval. With a 10000 ms limit, a wait
        // of 3000 is taken 2000 ms in (5000 in all), but 8000 ms in it would reach 11000 and ends
        // as Busy.
        const qint64 wait = std::max<qint64>(
            titles::retryAfterMs(retryAfter, QDateTime::currentDateTimeUtc()).value_or(0),
            options_.intervalMs);
        // Waited for once, when the answer can still come in time; a second 503 is told.
        if (retried_ || started_.elapsed() + wait >= options_.timeoutMs)
            return fail(titles::Failure::Busy, status,
                        retryAfter.isEmpty() ? 0 : wholeSeconds(wait));
        retried_ = true;
        sendTimer_.start(static_cast<int>(wait));
        return;
    }
    if (status < 200 || status > 299) return fail(titles::Failure::Http, status);
    std::optional<std::vector<titles::Release>> releases = titles::parseReleases(body_);
    if (!releases) return fail(titles::Failure::Garbage);
    // Treated like a 404, and checked before the store, so an answer without releases is not
    // cached.
    if (releases->empty()) return fail(titles::Failure::NotFound);
    // A cache that cannot be written costs the next look-up a query, nothing more.
    (void)cache_.store(disc_, body_);
    LookupResult result;
    result.releases = std::move(*releases);
    finish(result);
}

void TitleLookup::fail(titles::Failure failure, int status, int seconds) {
    dropReply();
    LookupResult result;
    result.failure = failure;
    result.message = titles::failureText(failure, options_.base.host(), status, seconds);
    finish(result);
}

void TitleLookup::finish(const LookupResult& result) {
    if (!running_) return;
    // Cleared, with the timers and the reply, before the signal goes out, so a slot connected to
    // finished() can call start() at once.
    running_ = false;
    sendTimer_.stop();
    deadline_.stop();
    dropReply();
    body_.clear();
    emit finished(result);
}

void TitleLookup::dropReply() {
    if (!reply_) return;
    // The interval runs from the end of the exchange too: the next request reaches the
    // service at least that long after this one did, whatever the connection took.
    lastRequest_.start();
    QNetworkReply* reply = reply_;
    // Cleared and disconnected before abort(), which can emit finished() on the spot and would
    // otherwise re-enter onReplyFinished. deleteLater() is used because this may be running inside
    // one of the reply's own signals.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

}  // namespace lookup
