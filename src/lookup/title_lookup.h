#pragma once
// A disc's titles asked of MusicBrainz over Qt Network: the cache first, then one query
// (`<base>/ws/2/discid/<id>?toc=…`), at most one a second, a busy service's Retry-After
// waited once, within the time allowed; an answer past the size limit is not read. Only a
// user's request starts one. Asynchronous: finished() ends every look-up that started,
// once; cancel() ends one at once.

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <vector>

#include "titles/answer_cache.h"
#include "titles/disc_id.h"
#include "titles/lookup_failure.h"
#include "titles/releases.h"

class QNetworkAccessManager;

namespace lookup {

struct LookupOptions {
    // The service: GRABETA_MUSICBRAINZ_URL, else https://musicbrainz.org.
    QUrl base;
    // From the look-up's start to its answer, waits included.
    int timeoutMs = 10'000;
    qint64 bodyLimit = 4 * 1024 * 1024;
    // The least time between two requests.
    int intervalMs = 1000;
    QString cacheFolder;

    // The defaults, with the service from the environment and the user's cache folder
    // (GRABETA_MUSICBRAINZ_CACHE, where set, names another).
    static LookupOptions standard();
};

struct LookupResult {
    titles::Failure failure = titles::Failure::None;
    // What the user is told: empty for None and Cancelled.
    QString message;
    std::vector<titles::Release> releases;
    bool fromCache = false;
};

// The service's address for the environment's GRABETA_MUSICBRAINZ_URL, the default for none.
QUrl serviceUrl();
// "Grabeta/<version> ( <contact> )", as the service asks programs to name themselves.
QString userAgent();
// The query for a disc.
QUrl queryUrl(const QUrl& base, const titles::DiscIdentity& disc);
// The kind of failure of a reply that has no HTTP status.
titles::Failure failureOf(QNetworkReply::NetworkError error);

class TitleLookup : public QObject {
    Q_OBJECT
  public:
    explicit TitleLookup(LookupOptions options, QObject* parent = nullptr);
    ~TitleLookup() override;

    // false, starting nothing, while another look-up runs. The answer, from the cache too,
    // comes through the event queue.
    bool start(const titles::DiscIdentity& disc);
    // Ends the running look-up: finished() with Cancelled before this returns.
    void cancel();
    bool running() const { return running_; }

    const LookupOptions& options() const { return options_; }

  signals:
    void finished(const lookup::LookupResult& result);

  private:
    void send();
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    void fail(titles::Failure failure, int status = 0, int seconds = 0);
    void finish(const LookupResult& result);
    void dropReply();

    LookupOptions options_;
    titles::AnswerCache cache_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    titles::DiscIdentity disc_;
    bool running_ = false;
    bool retried_ = false;
    quint64 startedCount_ = 0;
    QElapsedTimer started_;
    // When the last request went out or ended, across look-ups.
    QElapsedTimer lastRequest_;
    QTimer sendTimer_;
    QTimer deadline_;
};

}  // namespace lookup
