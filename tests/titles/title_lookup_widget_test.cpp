// The look-up as the titles dialog runs it: the progress dialog with "Cancelar", the
// choice among several matches and the one box that says why there are no titles, all
// against the fixture server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "doubles/scripted_chooser.h"
#include "doubles/scripted_message_boxes.h"
#include "titles/answers_support.h"
#include "titles/fixture_server_support.h"
#include "windows/choice_dialog.h"
#include "windows/title_lookup_ui.h"

namespace {

using fixture::reply;

const QString Id = QStringLiteral("49HHV7Eb8UKF3aQiNmu1GR8vKTY-");
const QStringList Six{"Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis"};
// Holds the same ID as above, spelled out, and no query, since the server matches scripts without
// it. The two must change together.
const QByteArray DiscPath = "/ws/2/discid/49HHV7Eb8UKF3aQiNmu1GR8vKTY-";

// The IDs in the scripted answers count as this disc's own only while the table leads to that ID.
// Its six tracks are also what a medium without the ID is measured against.
titles::DiscIdentity pageDisc() {
    const std::vector<cdaudio::TrackInfo> table{{0, 15213, true},     {15213, 16951, true},
                                                {32164, 14278, true}, {46442, 16822, true},
                                                {63264, 17075, true}, {80339, 14973, true}};
    return *titles::identify(table, titles::TocSource::Disc);
}

class TitleLookupWidgetTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the server already has its port when its
    // address is read. That is also why the look-up is held by pointer: its options cannot be
    // known earlier.
    TitleLookupWidgetTest() {
        lookup::LookupOptions o;
        o.base = server.url();
        o.cacheFolder = cacheDir.filePath(QStringLiteral("musicbrainz"));
        o.intervalMs = 0;
        o.timeoutMs = 5000;
        lookup = std::make_unique<lookup::TitleLookup>(o);
        owner.resize(400, 300);
        owner.show();
    }

    // Blocks until the look-up and any choice are over. An empty result stands for no match, a
    // failure and a cancel alike; the recorded boxes and offers tell them apart.
    std::optional<catalogue::DiscTitles> lookUp() {
        return windows::lookUpTitles(&owner, *lookup, pageDisc(), chooser, boxes);
    }

    QTemporaryDir cacheDir;
    fixture::FixtureServer server;
    std::unique_ptr<lookup::TitleLookup> lookup;
    QWidget owner;
    doubles::ScriptedChooser chooser;
    doubles::ScriptedMessageBoxes boxes;
};

TEST_F(TitleLookupWidgetTest, ADirectHitFillsTheTitlesAndTheSecondComesFromTheCache) {
    server.script(DiscPath,
                  {reply(200, answers::discAnswer(
                                  Id, {{"Álbum", "Grupo", {}, {}, {{"CD", {Id}, Six, {}}}}}))});
    // A single match is taken without asking, so neither the chooser nor the boxes may have
    // recorded anything by the end of this part.
    std::optional<catalogue::DiscTitles> titles = lookUp();
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->album, "Álbum");
    EXPECT_EQ(titles->performer, "Grupo");
    ASSERT_EQ(titles->tracks.size(), 6U);
    EXPECT_EQ(titles->tracks[5].title, "Seis");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(chooser.offered.empty());

    // From here on only the kept answer can fill the titles; the count of requests shows that no
    // second one reached the server.
    server.stop();
    titles = lookUp();
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->tracks[0].title, "Uno");
    EXPECT_EQ(server.requests.size(), 1U);
}

TEST_F(TitleLookupWidgetTest, TwoReleasesAreOfferedTheDiscsOwnFirst) {
    server.script(
        DiscPath,
        {reply(200, answers::discAnswer(
                        Id, {{"Reedición", "Grupo", "2009", "DE", {{"CD", {}, Six, {}}}},
                             {"Original", "Grupo", "1990", "US", {{"CD", {Id}, Six, {}}}}}))});
    chooser.answer(1);
    const std::optional<catalogue::DiscTitles> titles = lookUp();
    ASSERT_EQ(chooser.offered.size(), 1U);
    EXPECT_EQ(chooser.offered[0].lines.value(0), "Original — Grupo · 1990 · US · CD · 6 pistas");
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->album, "Reedición");

    // Cancelled, the choice gives nothing and tells nothing.
    EXPECT_FALSE(lookUp());
    EXPECT_TRUE(boxes.shown.empty());
}

// No titles: one box each, and nothing handed back.
TEST_F(TitleLookupWidgetTest, NoneAndFailuresAreOneBoxEach) {
    struct Case {
        fixture::Answer answer;
        forms::Style style;
        const char* words;
    };
    // The second case is a good answer whose only medium has one track and no disc ID, so the
    // look-up succeeds and the matching finds nothing; the user sees the same box as for a 404. In
    // the third the service asks for 30 s, beyond the time limit of 5 s, and the look-up ends as
    // busy. Not knowing the disc is information, a failure is an exclamation.
    const std::vector<Case> cases{
        {reply(404, "{}"), forms::Style::Information, "MusicBrainz no conoce este disco"},
        {reply(200, answers::discAnswer(Id, {{"Otro", "G", {}, {}, {{"CD", {}, {"a"}, {}}}}})),
         forms::Style::Information, "MusicBrainz no conoce este disco"},
        {reply(503, {}, {{"Retry-After", "30"}}), forms::Style::Exclamation, "ocupado"},
        {reply(200, "garbage"), forms::Style::Exclamation, "no se entiende"},
    };
    for (const Case& c : cases) {
        QTemporaryDir cache;
        fixture::FixtureServer fresh;
        fresh.script(DiscPath, {c.answer});
        // Takes over the interval and time limit of the fixture and changes only the address and
        // the folder, so an answer kept by one case cannot be read by the next.
        lookup::LookupOptions o = lookup->options();
        o.base = fresh.url();
        o.cacheFolder = cache.filePath(QStringLiteral("mb"));
        lookup::TitleLookup own(o);
        // New boxes for each case, so that the count of one below means this case alone.
        doubles::ScriptedMessageBoxes shown;
        EXPECT_FALSE(windows::lookUpTitles(&owner, own, pageDisc(), chooser, shown)) << c.words;
        ASSERT_EQ(shown.shown.size(), 1U) << c.words;
        EXPECT_TRUE(shown.shown[0].text.contains(QString::fromUtf8(c.words)))
            << shown.shown[0].text.toStdString();
        EXPECT_EQ(shown.shown[0].style, c.style) << c.words;
        EXPECT_EQ(shown.shown[0].title, "Buscar en MusicBrainz");
    }
}

// While the answer is awaited the progress dialog shows, and its "Cancelar" ends the
// look-up at once, with no box.
TEST_F(TitleLookupWidgetTest, TheProgressDialogsCancelEndsIt) {
    server.script(DiscPath, {fixture::silence()});
    bool seen = false;
    // The look-up blocks the test in its own event loop, so the test can act on the dialog only
    // from a timer that fires inside that loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* progress = owner.findChild<QProgressDialog*>(QStringLiteral("BuscarTitulos"));
        // The dialog may not exist yet, or not be on screen; the next tick, 20 ms later, tries
        // again.
        if (!progress || !progress->isVisible()) return;
        seen = true;
        EXPECT_EQ(progress->labelText(), "Buscando los títulos del disco en MusicBrainz…");
        // Pictures are saved only when the variable names a folder, so an ordinary run writes
        // none.
        if (qEnvironmentVariableIsSet("GRABETA_SCREENSHOTS"))
            progress->grab().save(qEnvironmentVariable("GRABETA_SCREENSHOTS") + "/buscando.png");
        for (QPushButton* button : progress->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancelar")) button->click();
        }
    });
    poll.start(20);
    EXPECT_FALSE(lookUp());
    poll.stop();
    // Without this the test would also pass if the look-up ended by its time limit or the dialog
    // never appeared.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(lookup->running());
}

// The real chooser offers the lines with "&Elegir" and "Cancelar".
TEST_F(TitleLookupWidgetTest, TheRealChooserChoosesALine) {
    windows::TitleChooser real(&owner);
    int chosen = -2;
    // choose blocks until its dialog closes, so the checks are queued before the call and run from
    // the dialog's event loop.
    QTimer::singleShot(0, &owner, [&] {
        auto* dialog = owner.findChild<windows::ChoiceDialog*>();
        ASSERT_TRUE(dialog);
        if (qEnvironmentVariableIsSet("GRABETA_SCREENSHOTS"))
            dialog->grab().save(qEnvironmentVariable("GRABETA_SCREENSHOTS") + "/elegir.png");
        QStringList captions;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) captions << button->text();
        EXPECT_TRUE(captions.contains(QStringLiteral("&Elegir")));
        EXPECT_TRUE(captions.contains(QStringLiteral("Cancelar")));
        // Accepted without touching the list, the dialog must give the line selected when it
        // opens, the first, so the result is 0.
        dialog->accept();
    });
    chosen = real.choose(
        QStringLiteral("Buscar en MusicBrainz"),
        QStringLiteral("MusicBrainz tiene 2 discos que pueden ser este. Elige el tuyo:"),
        {QStringLiteral("Original — Grupo · 1990 · US · CD · 6 pistas"),
         QStringLiteral("Reedición — Grupo · 2009 · DE · CD · 6 pistas")});
    EXPECT_EQ(chosen, 0);
}

}  // namespace
