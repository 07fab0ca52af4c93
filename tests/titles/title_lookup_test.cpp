// The look-up over the network, against a fixture server on 127.0.0.1 that answers in
// the service's shape: what is asked, each way an answer can go, the pace of requests and
// the cache that answers once the server is gone. No test leaves 127.0.0.1.
#include "lookup/title_lookup.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "support/local_service.h"
#include "titles/answers_support.h"
#include "titles/fixture_server_support.h"

namespace {

using answers::ReleaseSpec;
using fixture::Answer;
using fixture::reply;
using titles::Failure;

// The request expected further down carries this ID, so it has to stay the one that
// titles::identify works out for the table in pageDisc. Change one and the other must follow, or
// the fixture server answers 404 for a path nobody scripted.
const QString Id = QStringLiteral("49HHV7Eb8UKF3aQiNmu1GR8vKTY-");
const QStringList Six{"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis"};

// Each entry is a start, a length and whether the track is audio, in sectors. The tracks touch:
// 15213 + 16951 = 32164, where the third begins. The result of identify is dereferenced at once,
// so the table must stay one it accepts.
titles::DiscIdentity pageDisc() {
    const std::vector<cdaudio::TrackInfo> table{{0, 15213, true},     {15213, 16951, true},
                                                {32164, 14278, true}, {46442, 16822, true},
                                                {63264, 17075, true}, {80339, 14973, true}};
    return *titles::identify(table, titles::TocSource::Disc);
}

// The fixture server looks its scripts up by the path without the query, so the toc and the other
// parameters are left out here and checked on the recorded request instead.
QByteArray path(const QString& id) {
    return "/ws/2/discid/" + id.toLatin1();
}

// GoogleTest builds a new fixture for each test, so no test sees the cache folder, the scripts or
// the recorded requests of another.
class TitleLookupTest : public ::testing::Test {
  protected:
    // The interval is zero so that tests with several requests do not wait between them; a test
    // about pace, time or size changes its own copy. The cache folder is a path inside the
    // temporary one that nothing has created yet.
    lookup::LookupOptions options() {
        lookup::LookupOptions o;
        o.base = server.url();
        o.cacheFolder = cacheDir.filePath(QStringLiteral("musicbrainz"));
        o.intervalMs = 0;
        return o;
    }

    // Runs one look-up to its end; a look-up that never ends fails the test.
    static lookup::LookupResult run(lookup::TitleLookup& lookup, const titles::DiscIdentity& disc) {
        // Empty until finished arrives, which tells a look-up that ended badly from one that never
        // ended.
        std::optional<lookup::LookupResult> result;
        QEventLoop loop;
        // The loop is the context of the connection, so the connection dies with it on return. A
        // second run on the same look-up then cannot write into the result of the first.
        QObject::connect(&lookup, &lookup::TitleLookup::finished, &loop,
                         [&](const lookup::LookupResult& r) {
                             result = r;
                             loop.quit();
                         });
        // Quits the loop after 30 s with the result still empty, so a look-up that hangs becomes a
        // failed expectation and not a stuck test program.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(30'000);
        EXPECT_TRUE(lookup.start(disc));
        // A quit counts only while the loop runs, so the look-up has to emit finished after start
        // has returned. Emitted inside start, it would set the result but leave the loop waiting
        // for the guard.
        loop.exec();
        EXPECT_TRUE(result) << "the look-up never ended";
        // The stand-by result lets the caller's checks go on and fail by themselves after the
        // expectation above, where reading an empty optional would not.
        return result.value_or(lookup::LookupResult{Failure::Cancelled, {}, {}, false});
    }

    QTemporaryDir cacheDir;
    fixture::FixtureServer server;
};

// The query as the service documents it, with the program named, and its answer kept:
// the second look-up of the disc needs no server.
TEST_F(TitleLookupTest, ADirectHitIsAskedAsTheServiceWantsAndKept) {
    const titles::DiscIdentity disc = pageDisc();
    // One scripted answer is enough, as the last repeats. A release is written as title,
    // performer, date, country and media; a medium as format, disc IDs, track titles and a
    // performer for its tracks.
    server.script(
        path(Id),
        {reply(200, answers::discAnswer(Id, {{"Álbum", "G", {}, {}, {{"CD", {Id}, Six, {}}}}}))});
    // The variable may share its name with the namespace: before a :: only namespaces and types
    // are considered, so lookup::LookupResult below still finds the namespace.
    lookup::TitleLookup lookup(options());
    const lookup::LookupResult first = run(lookup, disc);
    EXPECT_EQ(first.failure, Failure::None) << first.message.toStdString();
    ASSERT_EQ(first.releases.size(), 1U);
    EXPECT_EQ(first.releases[0].title, "Álbum");
    EXPECT_FALSE(first.fromCache);
    ASSERT_EQ(server.requests.size(), 1U);
    // The toc is first track, last track, end of the disc and the starts, each moved on by 150
    // sectors. The end is 80339 + 14973 + 150 = 95462, and the second track starts at 15213 + 150
    // = 15363.
    EXPECT_EQ(server.requests[0].path,
              "/ws/2/discid/49HHV7Eb8UKF3aQiNmu1GR8vKTY-?toc=1+6+95462+150+15363+32314+46592+"
              "63414+80489&cdstubs=no&inc=recordings+artist-credits&fmt=json");
    EXPECT_EQ(server.requests[0].headers.value("user-agent"),
              "Grabeta/1.0 ( grabeta@users.noreply.github.com )");
    // A cache object made on the same folder works out the same file name, so the check needs no
    // access to the one inside the look-up.
    EXPECT_TRUE(QFileInfo::exists(titles::AnswerCache(options().cacheFolder).fileFor(disc)));

    // With the server gone a request could only fail, so titles in the second result prove that
    // they were read from the kept file. The count of requests must stay at one.
    server.stop();
    const lookup::LookupResult second = run(lookup, disc);
    EXPECT_EQ(second.failure, Failure::None);
    EXPECT_TRUE(second.fromCache);
    ASSERT_EQ(second.releases.size(), 1U);
    EXPECT_EQ(second.releases[0].media[0].tracks[5].title, "Seis");
    EXPECT_EQ(server.requests.size(), 1U);
}

// The look-up hands over what the service sent, in its order: the release that carries the disc's
// ID stays second here. Putting it first is the work of titles::matchesFor.
TEST_F(TitleLookupTest, TwoReleasesBothComeBack) {
    server.script(
        path(Id),
        {reply(200, answers::discAnswer(
                        Id, {{"Reedición", "G", "2009", "DE", {{"CD", {}, Six, {}}}},
                             {"Original", "G", "1990", "US", {{"CD", {Id}, Six, {}}}}}))});
    lookup::TitleLookup lookup(options());
    const lookup::LookupResult result = run(lookup, pageDisc());
    EXPECT_EQ(result.failure, Failure::None);
    ASSERT_EQ(result.releases.size(), 2U);
    EXPECT_EQ(result.releases[1].country, "US");
}

// A folder's table is asked by the table alone ("-"), and its answer kept by the table.
TEST_F(TitleLookupTest, AFuzzyHitByTheTable) {
    // The source decides how the disc is asked for: with TocSource::Files the request goes to the
    // path "-" instead of a disc ID, although the table is built the same way.
    const titles::DiscIdentity disc = *titles::identify(
        {{0, 1000, true}, {1000, 2001, true}, {3001, 10, true}}, titles::TocSource::Files);
    server.script("/ws/2/discid/-",
                  {reply(200, answers::tocAnswer(
                                  {{"Carpeta", "G", {}, {}, {{"CD", {}, {"a", "b", "c"}, {}}}}}))});
    lookup::TitleLookup lookup(options());
    const lookup::LookupResult result = run(lookup, disc);
    EXPECT_EQ(result.failure, Failure::None) << result.message.toStdString();
    ASSERT_EQ(result.releases.size(), 1U);
    ASSERT_EQ(server.requests.size(), 1U);
    // Last start plus length plus 150 gives the end, 3001 + 10 + 150 = 3161, and the starts 0,
    // 1000 and 3001 become 150, 1150 and 3151. The closing & makes sure that no further number
    // follows.
    EXPECT_TRUE(server.requests[0].path.startsWith("/ws/2/discid/-?toc=1+3+3161+150+1150+3151&"));
    server.stop();
    EXPECT_TRUE(run(lookup, disc).fromCache);
}

// Each answer that gives no titles ends in its own failure, and none is kept.
TEST_F(TitleLookupTest, AnswersWithoutTitles) {
    // The words are a piece of the Spanish message, enough to tell the kinds apart without fixing
    // the whole sentence.
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        Failure failure;
        const char* words;
    };
    // In "503 twice" the single answer repeats, so the retry after 0 s meets a second 503 and the
    // look-up gives up. In "503 past the time" the service asks for 60 s; run waits 30 s at most,
    // so the case passes only if the look-up ends without that wait. An empty list of releases is
    // a proper answer and counts as not found, while JSON cut short counts as garbage.
    const std::vector<Case> cases{
        {"404",
         {reply(404, R"({"error": "Not Found"})")},
         Failure::NotFound,
         "no conoce este disco"},
        {"no releases", {reply(200, answers::tocAnswer({}))}, Failure::NotFound, "no conoce"},
        {"malformed JSON",
         {reply(200, R"({"releases": [{"title": "A", )")},
         Failure::Garbage,
         "no se entiende"},
        {"an HTML page",
         {reply(200, "<html><body>Mantenimiento</body></html>")},
         Failure::Garbage,
         "no se entiende"},
        {"HTTP 500", {reply(500, "oops")}, Failure::Http, "HTTP 500"},
        {"503 twice", {reply(503, {}, {{"Retry-After", "0"}})}, Failure::Busy, "ocupado"},
        {"503 past the time", {reply(503, {}, {{"Retry-After", "60"}})}, Failure::Busy, "60 s"},
    };
    for (const Case& c : cases) {
        // A server and a cache for each case keep the scripts apart, and a folder wrongly written
        // by one case cannot fail the next.
        QTemporaryDir cache;
        fixture::FixtureServer fresh;
        fresh.script(path(Id), c.answers);
        lookup::LookupOptions o;
        o.base = fresh.url();
        o.cacheFolder = cache.filePath(QStringLiteral("mb"));
        o.intervalMs = 0;
        lookup::TitleLookup lookup(o);
        const lookup::LookupResult result = run(lookup, pageDisc());
        EXPECT_EQ(result.failure, c.failure) << c.name;
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.words)))
            << c.name << ": " << result.message.toStdString();
        EXPECT_TRUE(result.releases.empty()) << c.name;
        // The folder did not exist before the look-up, so its absence shows that nothing was
        // stored, not even an empty directory.
        EXPECT_FALSE(QFileInfo::exists(o.cacheFolder)) << c.name;
    }
}

// A busy service's Retry-After is waited once, then the look-up goes on.
TEST_F(TitleLookupTest, A503IsAskedAgainAfterItsRetryAfter) {
    // The queue is used in order: the first request gets the 503, the second the titles. A third
    // would get the titles again, which is why the count is checked too.
    server.script(
        path(Id),
        {reply(503, "{}", {{"Retry-After", "1"}}),
         reply(200, answers::discAnswer(Id, {{"A", "G", {}, {}, {{"CD", {Id}, Six, {}}}}}))});
    lookup::TitleLookup lookup(options());
    const lookup::LookupResult result = run(lookup, pageDisc());
    EXPECT_EQ(result.failure, Failure::None) << result.message.toStdString();
    ASSERT_EQ(server.requests.size(), 2U);
    // The interval is zero in these options, so a gap of a second can come only from the
    // Retry-After. Both times are taken by the server's own clock.
    EXPECT_GE(server.requests[1].atMs - server.requests[0].atMs, 1000);
}

// Nothing goes out less than the interval after the request before, from one look-up to
// the next.
TEST_F(TitleLookupTest, RequestsKeepTheirInterval) {
    // A 404 is not kept, so the second look-up has to go out to the network. An answer with titles
    // would be served from the cache and leave only one request to measure.
    server.script(path(Id), {reply(404, "{}")});
    lookup::LookupOptions o = options();
    o.intervalMs = 400;
    // Both runs share this object, so the time of the last request has to outlive the look-up that
    // made it.
    lookup::TitleLookup lookup(o);
    EXPECT_EQ(run(lookup, pageDisc()).failure, Failure::NotFound);
    EXPECT_EQ(run(lookup, pageDisc()).failure, Failure::NotFound);
    ASSERT_EQ(server.requests.size(), 2U);
    // Only the lower bound is checked; a slow machine may stretch the gap without failing the
    // test.
    EXPECT_GE(server.requests[1].atMs - server.requests[0].atMs, 400);
}

TEST_F(TitleLookupTest, AnAnswerTooSlowTimesOut) {
    server.script(path(Id), {fixture::silence()});
    lookup::LookupOptions o = options();
    // The server accepts the request and stays silent, so only this limit can end the look-up,
    // long before the guard in run does.
    o.timeoutMs = 200;
    lookup::TitleLookup lookup(o);
    const lookup::LookupResult result = run(lookup, pageDisc());
    EXPECT_EQ(result.failure, Failure::TimedOut);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(lookup.running());
}

// Too large is a failure, whether the answer says its size first or only sends on.
TEST_F(TitleLookupTest, AnAnswerTooLargeIsNotRead) {
    // The title alone is 3000 bytes, over the limit of 2048 set below, while the JSON is well
    // formed. Nothing but its size can make the look-up refuse it.
    const QByteArray big = answers::discAnswer(
        Id, {{QString(3000, QLatin1Char('x')), "G", {}, {}, {{"CD", {Id}, Six, {}}}}});
    // With false the Content-Length gives the size away before the body. With true there is none,
    // so the limit has to be applied to the bytes as they arrive.
    for (const bool unsized : {false, true}) {
        QTemporaryDir cache;
        fixture::FixtureServer fresh;
        fresh.script(path(Id), {unsized ? fixture::streamed(big) : reply(200, big)});
        lookup::LookupOptions o;
        o.base = fresh.url();
        o.cacheFolder = cache.filePath(QStringLiteral("mb"));
        o.intervalMs = 0;
        o.bodyLimit = 2048;
        lookup::TitleLookup lookup(o);
        const lookup::LookupResult result = run(lookup, pageDisc());
        EXPECT_EQ(result.failure, Failure::TooLarge) << unsized;
        EXPECT_TRUE(result.message.contains(QStringLiteral("demasiado grande"))) << unsized;
        EXPECT_FALSE(QFileInfo::exists(o.cacheFolder));
    }
}

TEST_F(TitleLookupTest, NoServerIsOffline) {
    lookup::LookupOptions o = options();
    // A port without a listener refuses the connection at once, which is a different path from the
    // silent server that runs into the time limit.
    o.base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(fixture::closedPort()));
    lookup::TitleLookup lookup(o);
    const lookup::LookupResult result = run(lookup, pageDisc());
    EXPECT_EQ(result.failure, Failure::Offline);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Comprueba la conexión")));
}

// A cancel ends the look-up at once, and nothing of it comes after.
TEST_F(TitleLookupTest, ACancelEndsItAtOnce) {
    server.script(path(Id), {fixture::silence()});
    lookup::TitleLookup lookup(options());
    // Collects each end and not just the last, so that a second finished after the cancel would
    // show.
    std::vector<Failure> ends;
    QObject::connect(&lookup, &lookup::TitleLookup::finished, &lookup,
                     [&](const lookup::LookupResult& r) { ends.push_back(r.failure); });
    ASSERT_TRUE(lookup.start(pageDisc()));
    EXPECT_FALSE(lookup.start(pageDisc()));  // one at a time
    // The request leaves only while events are processed. These 100 ms let it go out, so the
    // cancel meets a look-up that is waiting for its answer.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    lookup.cancel();
    // No event loop runs between the cancel and this check, so finished has to be emitted from
    // inside cancel itself.
    EXPECT_EQ(ends, std::vector<Failure>{Failure::Cancelled});
    // Gives an aborted reply time to report its own end, which must not become a second finished.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ends.size(), 1U);
    EXPECT_FALSE(lookup.running());
}

// An answer from the cache still on its way when its look-up is cancelled is not taken
// for the look-up started next.
TEST_F(TitleLookupTest, ACancelledAnswerFromTheCacheIsNotTheNextLookUps) {
    const titles::DiscIdentity disc = pageDisc();
    // The same table without its ID is kept under another key, so the two look-ups find different
    // answers and the titles tell which one arrived.
    titles::DiscIdentity byTable = disc;
    byTable.id.clear();
    const titles::AnswerCache cache(options().cacheFolder);
    // The store returns the text of an error, empty when the file was written.
    ASSERT_EQ(cache.store(disc, answers::discAnswer(Id, {{"Primero", "G", {}, {}, {}}})), "");
    ASSERT_EQ(cache.store(byTable, answers::tocAnswer({{"Segundo", "G", {}, {}, {}}})), "");
    lookup::TitleLookup lookup(options());
    std::vector<QString> ends;
    QObject::connect(
        &lookup, &lookup::TitleLookup::finished, &lookup, [&](const lookup::LookupResult& r) {
            ends.push_back(r.failure == Failure::Cancelled ? QStringLiteral("cancelada")
                                                           : r.releases.at(0).title);
        });
    // The three calls follow each other without an event loop between them, so whatever the first
    // look-up has queued can only be delivered once the second is running.
    ASSERT_TRUE(lookup.start(disc));
    lookup.cancel();
    ASSERT_TRUE(lookup.start(byTable));
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    // A late answer of the first look-up would appear here as "Primero", in place of "Segundo" or
    // beside it.
    EXPECT_EQ(ends, (std::vector<QString>{"cancelada", "Segundo"}));
    EXPECT_TRUE(server.requests.empty());
}

// Needs no server, as failureOf maps the error code alone. A host that is not found is kept apart
// from being offline, and errors without a clearer kind, such as UnknownNetworkError, count as
// offline.
TEST(TitleLookupErrorsTest, NetworkErrorsSortIntoTheirKinds) {
    const std::vector<std::pair<QNetworkReply::NetworkError, Failure>> cases{
        {QNetworkReply::HostNotFoundError, Failure::HostNotFound},
        {QNetworkReply::ConnectionRefusedError, Failure::Offline},
        {QNetworkReply::NetworkSessionFailedError, Failure::Offline},
        {QNetworkReply::TemporaryNetworkFailureError, Failure::Offline},
        {QNetworkReply::UnknownNetworkError, Failure::Offline},
        {QNetworkReply::ProxyConnectionRefusedError, Failure::Offline},
        {QNetworkReply::SslHandshakeFailedError, Failure::Secure},
        {QNetworkReply::TimeoutError, Failure::TimedOut},
    };
    for (const auto& [error, failure] : cases)
        EXPECT_EQ(lookup::failureOf(error), failure) << error;
}

TEST(TitleLookupUrlTest, TheServiceFromTheEnvironmentOrTheDefault) {
    // The variable belongs to the whole process and may have been set before this test, so the
    // default can be checked only after removing it.
    qunsetenv("GRABETA_MUSICBRAINZ_URL");
    const lookup::LookupOptions standard = lookup::LookupOptions::standard();
    EXPECT_EQ(standard.timeoutMs, 10'000);
    EXPECT_EQ(standard.intervalMs, 1000);
    EXPECT_EQ(standard.bodyLimit, 4 * 1024 * 1024);
    EXPECT_EQ(standard.cacheFolder, titles::AnswerCache::defaultFolder());
    EXPECT_EQ(lookup::serviceUrl(), QUrl(QStringLiteral("https://musicbrainz.org")));
    qputenv("GRABETA_MUSICBRAINZ_URL", "http://127.0.0.1:8080/mb/");
    EXPECT_EQ(lookup::serviceUrl(), QUrl(QStringLiteral("http://127.0.0.1:8080/mb/")));
    // The base may have a path of its own, with a slash at its end: "/mb/" and "ws/2/discid/" must
    // join with a single slash. QUrl::path leaves the query out.
    EXPECT_EQ(lookup::queryUrl(lookup::serviceUrl(), pageDisc()).path(),
              "/mb/ws/2/discid/49HHV7Eb8UKF3aQiNmu1GR8vKTY-");
    // A value that cannot serve as an address falls back to the default instead of giving look-ups
    // that fail.
    qputenv("GRABETA_MUSICBRAINZ_URL", "no es una dirección");
    EXPECT_EQ(lookup::serviceUrl(), QUrl(QStringLiteral("https://musicbrainz.org")));
    // Only the address is worked out above; the tests after this one ask nothing of it.
    support::keepServiceLocal();
}

}  // namespace
