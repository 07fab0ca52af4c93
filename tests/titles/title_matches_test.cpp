// From the service's answer to a disc's titles: reading the JSON, which media fit the
// disc and in which order they are offered, the titles taken, and the cache, the setting
// and the messages around them.
#include "titles/title_matches.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include "doubles/scripted_chooser.h"
#include "titles/answer_cache.h"
#include "titles/answers_support.h"
#include "titles/lookup_failure.h"
#include "titles/lookup_setting.h"

namespace {

using answers::MediumSpec;
using answers::ReleaseSpec;

const QString Id = QStringLiteral("49HHV7Eb8UKF3aQiNmu1GR8vKTY-");
const QStringList Six{"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis"};

// A CD sector holds 588 samples per channel (44100 / 75), so each track is 15000 sectors long. The
// ID is simply set and not worked out from this table, which is enough here because the tests
// compare it with the IDs in the answers. An empty one gives a disc known only by its table.
titles::DiscIdentity sixTrackDisc(const QString& id = Id) {
    titles::DiscIdentity disc;
    disc.id = id;
    disc.toc = *titles::tocFromFileLengths(std::vector<std::int64_t>(6, 588 * 15000));
    disc.audio = std::vector<bool>(6, true);
    return disc;
}

TEST(ReleasesTest, ReadsTheServicesShape) {
    // The second medium has no disc ID and fewer tracks, and its last field, "Otro", is the
    // performer its tracks are to carry.
    const QByteArray json =
        answers::discAnswer(Id, {{"Álbum",
                                  "Simon & Garfunkel",
                                  "1970-01-26",
                                  "US",
                                  {{"CD", {Id}, Six, {}}, {"Vinyl", {}, {"A", "B"}, "Otro"}}}});
    const auto releases = titles::parseReleases(json);
    // The parser gives an optional, so a refused answer differs from one with no releases; the
    // assertions keep the lines below from reading what is not there.
    ASSERT_TRUE(releases);
    ASSERT_EQ(releases->size(), 1U);
    const titles::Release& release = releases->front();
    EXPECT_EQ(release.title, "Álbum");
    EXPECT_EQ(release.performer, "Simon & Garfunkel");  // the credit's joinphrase kept
    EXPECT_EQ(release.date, "1970-01-26");
    EXPECT_EQ(release.country, "US");
    ASSERT_EQ(release.media.size(), 2U);
    EXPECT_EQ(release.media[0].format, "CD");
    EXPECT_EQ(release.media[0].discIds, QStringList{Id});
    ASSERT_EQ(release.media[0].tracks.size(), 6U);
    EXPECT_EQ(release.media[0].tracks[2].title, "Tres");
    // Positions count from 1 while the list counts from 0, so the medium at index 1 is disc 2.
    EXPECT_EQ(release.media[1].position, 2);
    EXPECT_EQ(release.media[1].tracks[1].performer, "Otro");
    // The answer of a look-up by the table reads the same way.
    EXPECT_EQ(titles::parseReleases(answers::tocAnswer({{"Álbum", "X", {}, {}, {}}}))->size(), 1U);
}

TEST(ReleasesTest, WhatIsNotTheServicesAnswerIsRefused) {
    // JSON cut short, a page that is not JSON, an array at the top, an object without releases,
    // releases that are not an array, an entry that is not an object, and an empty body. Each has
    // to give an empty optional rather than an empty list, as the look-up reports the first as
    // garbage and the second as not found.
    for (const QByteArray& bad :
         {QByteArray("{\"releases\": [ {\"title\": \"x\""), QByteArray("<html>busy</html>"),
          QByteArray("[]"), QByteArray("{\"error\": \"Not Found\"}"),
          QByteArray("{\"releases\": {}}"), QByteArray("{\"releases\": [1]}"), QByteArray()})
        EXPECT_FALSE(titles::parseReleases(bad)) << bad.constData();
}

// A release with the disc's own ID comes first, and of it only that medium; the others
// follow in the service's order when a medium has as many tracks as the disc.
TEST(TitleMatchesTest, TheDiscsOwnIdFirstThenMediaOfItsLength) {
    // Release 0 has six tracks but another disc's ID, so it fits by length only. Release 1 has two
    // tracks and drops out. Release 2 fits by its second medium, which carries the ID. Release 3
    // has two media of six tracks and gives two matches.
    const std::vector<ReleaseSpec> specs{
        {"Otra edición", "Grupo", "1999", "ES", {{"CD", {"otro-id"}, Six, {}}}},
        {"Corta", "Grupo", {}, {}, {{"CD", {}, {"a", "b"}, {}}}},
        {"Doble", "Grupo", "2001", "GB", {{"CD", {}, {"x"}, {}}, {"CD", {Id}, Six, {}}}},
        {"Caja", "Grupo", {}, {}, {{"CD", {}, Six, {}}, {"CD", {}, Six, {}}}},
    };
    const auto releases = *titles::parseReleases(answers::discAnswer(Id, specs));
    const std::vector<titles::TitleMatch> matches = titles::matchesFor(releases, sixTrackDisc());
    ASSERT_EQ(matches.size(), 4U);
    // A match holds indexes into the parsed releases and their media, not copies, so it means
    // something only beside the list it was made from. The expected pairs are 2/1, 0/0, 3/0 and
    // 3/1.
    EXPECT_EQ(matches[0].release, 2U);
    EXPECT_EQ(matches[0].medium, 1U);
    EXPECT_TRUE(matches[0].sameDiscId);
    EXPECT_EQ(matches[1].release, 0U);
    EXPECT_EQ(matches[2].release, 3U);
    EXPECT_EQ(matches[3].release, 3U);
    EXPECT_EQ(matches[3].medium, 1U);
}

TEST(TitleMatchesTest, ALineSaysWhatTellsTheEditionsApart) {
    titles::Release release{"r", "Abbey Road", "The Beatles", "1969-09-26", "GB", {}};
    titles::Medium medium{1, "CD", {}, {}, std::vector<titles::ReleaseTrack>(17)};
    // The last argument is the number of media in the release. With 1 the line says nothing of the
    // disc's place; with 2 below it adds "disco 2 de 2".
    EXPECT_EQ(titles::matchLine(release, medium, 1),
              "Abbey Road — The Beatles · 1969-09-26 · GB · CD · 17 pistas");
    medium.position = 2;
    // One track also checks the singular, "1 pista".
    medium.tracks.resize(1);
    EXPECT_EQ(titles::matchLine(release, medium, 2),
              "Abbey Road — The Beatles · 1969-09-26 · GB · CD disco 2 de 2 · 1 pista");
    // Missing fields must take their separators with them: no dash without a performer, and no
    // empty place between two dots.
    const titles::Release bare{"r", {}, {}, {}, {}, {}};
    EXPECT_EQ(titles::matchLine(bare, {0, {}, {}, {}, std::vector<titles::ReleaseTrack>(3)}, 1),
              "(sin título) · 3 pistas");
}

// Titles go to the disc's audio tracks in turn; a data track keeps an empty entry; a
// track's performer stays only where it is not the album's.
TEST(TitleMatchesTest, TitlesGoToTheAudioTracksOfTheTable) {
    titles::DiscIdentity disc = sixTrackDisc();
    // Seven entries for a disc whose medium lists six tracks: the first is data and takes no
    // title, so each title lands one place further on. The medium's track 3 becomes the disc's
    // track 4.
    disc.audio = {false, true, true, true, true, true, true};
    const titles::Release release{"r", "Álbum", "Grupo", {}, {}, {}};
    titles::Medium medium;
    // These performers equal the release's, so they must come out empty; only the one changed
    // below may stay.
    for (const QString& title : Six) medium.tracks.push_back({title, QStringLiteral("Grupo")});
    medium.tracks[3].performer = QStringLiteral("Grupo & Invitada");
    const catalogue::DiscTitles titles = titles::titlesFor(release, medium, disc);
    EXPECT_EQ(titles.album, "Álbum");
    EXPECT_EQ(titles.performer, "Grupo");
    // The result is as long as the disc's table and not as the medium, which keeps titles and
    // tracks in step by index.
    ASSERT_EQ(titles.tracks.size(), 7U);
    EXPECT_TRUE(titles.tracks[0].title.isEmpty());
    EXPECT_EQ(titles.tracks[1].title, "Uno");
    EXPECT_EQ(titles.tracks[6].title, "Seis");
    EXPECT_TRUE(titles.tracks[1].performer.isEmpty());
    EXPECT_EQ(titles.tracks[4].performer, "Grupo & Invitada");
}

TEST(TitleMatchesTest, OneMatchIsTakenSeveralAreOfferedNoneIsNoMatch) {
    const titles::DiscIdentity disc = sixTrackDisc();
    doubles::ScriptedChooser chooser;
    // The single match comes back chosen with the chooser untouched, even though a chooser is
    // always passed in.
    const auto one = *titles::parseReleases(
        answers::discAnswer(Id, {{"Solo", "G", {}, {}, {{"CD", {Id}, Six, {}}}}}));
    titles::TitleChoice choice = titles::chooseTitles(one, disc, chooser);
    EXPECT_EQ(choice.outcome, titles::TitleChoice::Outcome::Chosen);
    EXPECT_EQ(choice.titles.album, "Solo");
    EXPECT_TRUE(chooser.offered.empty());

    const auto two = *titles::parseReleases(
        answers::discAnswer(Id, {{"Reedición", "G", "2009", "DE", {{"CD", {}, Six, {}}}},
                                 {"Original", "G", "1990", "US", {{"CD", {Id}, Six, {}}}}}));
    chooser.answer(1);
    choice = titles::chooseTitles(two, disc, chooser);
    ASSERT_EQ(chooser.offered.size(), 1U);
    EXPECT_EQ(chooser.offered[0].title, "Buscar en MusicBrainz");
    EXPECT_EQ(chooser.offered[0].lines, (QStringList{"Original — G · 1990 · US · CD · 6 pistas",
                                                     "Reedición — G · 2009 · DE · CD · 6 pistas"}));
    EXPECT_EQ(choice.titles.album, "Reedición");
    // The one scripted answer has been used, and a chooser without an answer counts as cancelled,
    // an outcome apart from finding no match.
    EXPECT_EQ(titles::chooseTitles(two, disc, chooser).outcome,
              titles::TitleChoice::Outcome::Cancelled);

    // One track against the disc's six, and no disc ID: neither way of fitting applies, so there
    // is nothing to offer.
    const auto other = *titles::parseReleases(
        answers::discAnswer(Id, {{"Corto", "G", {}, {}, {{"CD", {}, {"a"}, {}}}}}));
    EXPECT_EQ(titles::chooseTitles(other, disc, chooser).outcome,
              titles::TitleChoice::Outcome::NoMatch);
}

// Titles typed by hand are never replaced without asking: only an empty field, or one
// that already says the same, is taken over silently.
TEST(TitleMatchesTest, WhatWouldReplaceTypedTitles) {
    // The first track has no performer here, which matters for the case with "Yo" below: a typed
    // performer would be replaced by nothing.
    const catalogue::DiscTitles found{"Álbum", "Grupo", {{"Uno", ""}, {"Dos", "Otra"}}};
    // Blanks alone count as empty, and fewer typed tracks than found do no harm when they say the
    // same. The last case types a third track where only two were found: it has no counterpart,
    // would be lost, and so must be asked about too.
    const std::vector<std::pair<catalogue::DiscTitles, bool>> cases{
        {{}, false},
        {{"", "", {{"", ""}, {"", ""}}}, false},
        {{"Álbum", "Grupo", {{"Uno", ""}}}, false},
        {{"  ", "", {}}, false},
        {{"Mi álbum", "", {}}, true},
        {{"", "", {{"", ""}, {"Mi título", ""}}}, true},
        {{"", "", {{"", "Yo"}}}, true},
        {{"", "", {{"", ""}, {"", ""}, {"Pista de más", ""}}}, true},
    };
    for (const auto& [typed, replaces] : cases)
        EXPECT_EQ(titles::replacesTyped(typed, found), replaces) << typed.album.toStdString();
}

// Each way of failing has a message of its own, and a cancel none.
TEST(LookupFailureTest, EachFailureIsOneClearMessage) {
    using titles::Failure;
    EXPECT_EQ(titles::failureText(Failure::NotFound), "MusicBrainz no conoce este disco");
    EXPECT_TRUE(titles::failureText(Failure::Cancelled).isEmpty());
    EXPECT_TRUE(titles::failureText(Failure::None).isEmpty());
    // Collects the messages so that two kinds of failure with the same text are noticed.
    QSet<QString> seen;
    for (const Failure f :
         {Failure::NotFound, Failure::Offline, Failure::HostNotFound, Failure::Secure,
          Failure::Http, Failure::Busy, Failure::Garbage, Failure::TooLarge, Failure::TimedOut}) {
        // The same host, status and seconds go to each kind, so a difference between two messages
        // comes from the kind and not from its details.
        const QString text = titles::failureText(f, QStringLiteral("musicbrainz.org"), 500, 10);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen.insert(text);
    }
    // The details belong to certain kinds: the status to Http, the seconds to TimedOut and the
    // host to HostNotFound.
    EXPECT_TRUE(titles::failureText(Failure::Http, {}, 502).contains(QStringLiteral("HTTP 502")));
    EXPECT_TRUE(titles::failureText(Failure::TimedOut, {}, 0, 10).contains(QStringLiteral("10 s")));
    EXPECT_TRUE(titles::failureText(Failure::HostNotFound, QStringLiteral("musicbrainz.org"))
                    .contains(QStringLiteral("musicbrainz.org")));
}

TEST(LookupFailureTest, RetryAfterInSecondsOrAsAnHttpDate) {
    // The current time is passed in and fixed, so the waits for the dates below can be worked out
    // exactly.
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0, 0), QTimeZone::utc());
    // The result is in milliseconds. The date seven seconds after noon gives 7000, and one already
    // past gives 0, which means ask again now. An empty optional means that the header gave no
    // usable time, as with a negative number or a word.
    const std::vector<std::pair<QByteArray, std::optional<qint64>>> cases{
        {"3", 3000},
        {" 0 ", 0},
        {"Fri, 01 Mar 2024 12:00:07 GMT", 7000},
        {"Fri, 01 Mar 2024 11:59:00 GMT", 0},  // past
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(titles::retryAfterMs(value, now), expected) << value.constData();
}

TEST(AnswerCacheTest, KeptByDiscIdOrByTableAndReadBackOnlyWhenItIsAnAnswer) {
    QTemporaryDir dir;
    const titles::AnswerCache cache(dir.filePath(QStringLiteral("mb")));
    // Both discs have the same table and differ only in the ID, so the key has to come from the ID
    // where there is one and from the table otherwise.
    const titles::DiscIdentity byId = sixTrackDisc();
    const titles::DiscIdentity byToc = sixTrackDisc(QString());
    EXPECT_FALSE(cache.find(byId));
    // A release without media is still an answer in the service's shape, and that is what the
    // cache asks for; whether it fits the disc is decided later.
    const QByteArray answer = answers::discAnswer(Id, {{"A", "B", {}, {}, {}}});
    EXPECT_EQ(cache.store(byId, answer), QString());
    EXPECT_EQ(cache.find(byId), answer);
    EXPECT_FALSE(cache.find(byToc));  // another key
    EXPECT_TRUE(cache.fileFor(byId).endsWith(QStringLiteral("disco-") + Id + ".json"));
    EXPECT_TRUE(QFileInfo(cache.fileFor(byToc)).fileName().startsWith(QStringLiteral("toc-")));

    // Writes over the kept file with JSON that breaks off, as an interrupted write might leave it.
    // The cache must then report nothing found, so that the service is asked again.
    QFile damaged(cache.fileFor(byId));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{\"releases\": [");
    damaged.close();
    EXPECT_FALSE(cache.find(byId));
    // Only the end of the path is checked, since what comes before it depends on the user and the
    // system.
    EXPECT_TRUE(
        titles::AnswerCache::defaultFolder().endsWith(QStringLiteral("/Grabeta/musicbrainz")));
}

TEST(LookupSettingTest, OffUntilTurnedOnAndRemembered) {
    QTemporaryDir dir;
    // The folder "datos" does not exist yet, so remembering the setting has to create it as well
    // as the file.
    const QString path = dir.filePath(QStringLiteral("datos/buscar-titulos.json"));
    // A missing file means off, so nothing is looked up for a user who has never set it.
    EXPECT_FALSE(titles::lookUpWhenAdded(path));
    EXPECT_EQ(titles::rememberLookUpWhenAdded(path, true), QString());
    EXPECT_TRUE(titles::lookUpWhenAdded(path));
    // Off is written too, over the earlier value, and must read back as off.
    EXPECT_EQ(titles::rememberLookUpWhenAdded(path, false), QString());
    EXPECT_FALSE(titles::lookUpWhenAdded(path));
    // The right key with the value true is not enough: a file that lacks the program's own form is
    // read as off, so a stray file cannot turn on requests to the network.
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("{\"lookUpWhenAdded\": true}");  // not the program's file
    other.close();
    EXPECT_FALSE(titles::lookUpWhenAdded(path));
    EXPECT_STREQ(titles::LookUpWhenAddedCaption,
                 "Buscar los títulos al añadir un disco sin títulos");
}

}  // namespace
