// The look-up through the real window: "Buscar en MusicBrainz" in the titles dialog and
// the look-up of a disc as "Añadir" adds it, as the window's own wiring makes them, with
// the service pointed at the fixture server on 127.0.0.1 (GRABETA_MUSICBRAINZ_URL) and
// its answers kept in a folder of the test's own (GRABETA_MUSICBRAINZ_CACHE).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

#include "support/local_service.h"
#include "support/main_window_harness.h"
#include "titles/answers_support.h"
#include "titles/disc_id.h"
#include "titles/fixture_server_support.h"
#include "titles/lookup_setting.h"
#include "windows/choice_dialog.h"
#include "windows/titles_dialog.h"

namespace {

using catalogue::DiscTitles;
using doubles::FakeDisc;
using support::MainWindowHarness;
using windows::TitlesDialog;

// A disc's table as a drive reads it: tracks of whole seconds from the first sector on.
std::vector<cdaudio::TrackInfo> tableOf(const std::vector<int>& seconds) {
    std::vector<cdaudio::TrackInfo> toc;
    std::int32_t at = 0;
    for (const int s : seconds) {
        toc.push_back({at, s * 75, true});
        at += s * 75;
    }
    return toc;
}

QString idOf(const std::vector<cdaudio::TrackInfo>& toc) {
    return titles::identify(toc, titles::TocSource::Disc)->id;
}

QByteArray pathOf(const std::vector<cdaudio::TrackInfo>& toc) {
    return "/ws/2/discid/" + idOf(toc).toLatin1();
}

void saveScreenshot(QWidget& widget, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class WindowLookup : public ::testing::Test {
  protected:
    WindowLookup() { open(server.url()); }
    ~WindowLookup() override {
        h.reset();
        support::keepServiceLocal();
        qunsetenv("GRABETA_MUSICBRAINZ_CACHE");
    }

    // A window whose look-up asks the service at this address.
    void open(const QUrl& service) {
        h.reset();
        qputenv("GRABETA_MUSICBRAINZ_URL", service.toString().toUtf8());
        qputenv("GRABETA_MUSICBRAINZ_CACHE", cache.filePath(QStringLiteral("mb")).toUtf8());
        h = std::make_unique<MainWindowHarness>();
        ui().settingPath = settings.filePath(QStringLiteral("buscar-titulos.json"));
        // The fake drive has no changer: each CD number's table is the one added for it.
        ui().tocOf = [this](int cd) { return tocs[cd]; };
        h->show();
    }

    windows::TitlesUi& ui() { return *h->window->subsystems().titles; }

    // Adds a disc as the user does: in the drive, then "Añadir Canciones del CD".
    void add(const std::vector<int>& seconds, const cdaudio::DiscTexts& texts = {}) {
        FakeDisc disc = FakeDisc::fromSeconds(seconds);
        disc.texts = texts;
        h->cd.insert(disc);
        tocs[h->state().NumCds + 1] = tableOf(seconds);
        h->controls().Añadir->click();
        MainWindowHarness::settle();
    }

    // Runs "Títulos del disco…" for the current line's CD; the dialog goes to the check,
    // then, unless the check closed it, is cancelled.
    bool withDialog(int line, const std::function<void(TitlesDialog&)>& check) {
        h->controls().Lista->setCurrentRow(line);
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TitlesDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = true;
            check(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        ui().action->trigger();
        MainWindowHarness::settle();
        return opened;
    }

    static QStringList column(TitlesDialog& d, int col) {
        QStringList cells;
        for (int r = 0; r < d.table().rowCount(); ++r)
            cells << (d.table().item(r, col) ? d.table().item(r, col)->text() : QString());
        return cells;
    }

    QTemporaryDir cache;
    QTemporaryDir settings;
    fixture::FixtureServer server;
    std::map<int, std::vector<cdaudio::TrackInfo>> tocs;
    std::unique_ptr<MainWindowHarness> h;
};

TEST_F(WindowLookup, TheDialogsSearchFillsTheTitlesOffersTheChooserAndThenUsesTheCache) {
    const std::vector<int> first{600, 500, 400, 700};
    const std::vector<int> second{300, 200, 100};
    add(first);
    add(second);
    const QString one = idOf(tableOf(first));
    const QString two = idOf(tableOf(second));
    server.script(
        pathOf(tableOf(first)),
        {fixture::reply(200, answers::discAnswer(
                                 one, {{"Álbum",
                                        "Grupo",
                                        "1994",
                                        "ES",
                                        {{"CD", {one}, {"Uno", "Dos", "Tres", "Cuatro"}, {}}}}}))});
    server.script(
        pathOf(tableOf(second)),
        {fixture::reply(
            200, answers::discAnswer(
                     two, {{"Original", "Coro", "1990", "US", {{"CD", {two}, {"A", "B", "C"}, {}}}},
                           {"Reedición",
                            "Coro",
                            "2009",
                            "DE",
                            {{"CD", {two}, {"A (2009)", "B (2009)", "C (2009)"}, {}}}}}))});

    // A direct hit: the fields and the table filled, taken on "Aceptar".
    ASSERT_TRUE(withDialog(0, [&](TitlesDialog& d) {
        QTest::mouseClick(&d.searchButton(), Qt::LeftButton);
        EXPECT_EQ(d.albumEdit().text(), QStringLiteral("Álbum"));
        EXPECT_EQ(d.performerEdit().text(), QStringLiteral("Grupo"));
        EXPECT_EQ(column(d, 1), (QStringList{"Uno", "Dos", "Tres", "Cuatro"}));
        saveScreenshot(d, QStringLiteral("titles-dialog-found"));
        d.accept();
    }));
    EXPECT_TRUE(h->boxes.shown.empty()) << h->boxes.texts().join('|').toStdString();
    EXPECT_EQ(h->state().typedTitles(1).album, QStringLiteral("Álbum"));
    EXPECT_EQ(h->state().typedTitles(1).track(4).title, QStringLiteral("Cuatro"));
    ASSERT_EQ(server.requests.size(), 1U);
    EXPECT_TRUE(server.requests[0].headers.value("user-agent").startsWith("Grabeta/"));

    // Two releases: the window's chooser offers both, and the second is taken.
    QStringList offered;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* chooser = qobject_cast<windows::ChoiceDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr || !chooser->isVisible()) return;
        auto* lines = chooser->findChild<QListWidget*>();
        ASSERT_NE(lines, nullptr);
        offered.clear();
        for (int i = 0; i < lines->count(); ++i) offered << lines->item(i)->text();
        lines->setCurrentRow(1);
        chooser->accept();
    });
    poll.start(20);
    ASSERT_TRUE(withDialog(4, [&](TitlesDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Títulos del Cd Nº 2"));
        QTest::mouseClick(&d.searchButton(), Qt::LeftButton);
        EXPECT_EQ(column(d, 1), (QStringList{"A (2009)", "B (2009)", "C (2009)"}));
        d.accept();
    }));
    poll.stop();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_TRUE(offered[0].startsWith(QStringLiteral("Original — Coro")))
        << offered[0].toStdString();
    EXPECT_TRUE(offered[1].startsWith(QStringLiteral("Reedición — Coro")));
    EXPECT_EQ(h->state().typedTitles(2).album, QStringLiteral("Reedición"));
    EXPECT_EQ(server.requests.size(), 2U);

    // The service gone: the first disc's answer comes from the cache. A title typed over
    // it is replaced only after the question.
    server.stop();
    h->boxes.answer(forms::Answer::Yes);
    ASSERT_TRUE(withDialog(0, [&](TitlesDialog& d) {
        d.table().item(1, 1)->setText(QStringLiteral("Mía"));
        QTest::mouseClick(&d.searchButton(), Qt::LeftButton);
        EXPECT_EQ(column(d, 1), (QStringList{"Uno", "Dos", "Tres", "Cuatro"}));
        d.accept();
    }));
    ASSERT_EQ(h->boxes.shown.size(), 1U);
    EXPECT_EQ(h->boxes.shown[0].style, forms::Style::YesNo);
    EXPECT_EQ(server.requests.size(), 2U);
    EXPECT_EQ(h->state().typedTitles(1).track(2).title, QStringLiteral("Dos"));
    EXPECT_TRUE(QDir(cache.filePath(QStringLiteral("mb"))).exists());
}

// Offline, a busy service and an answer that is not JSON: one box each, and the dialog's
// fields and the disc's titles as they were.
TEST_F(WindowLookup, FailuresGiveOneMessageAndChangeNothing) {
    const std::vector<int> seconds{600, 500, 400, 700};
    struct Case {
        const char* name;
        std::optional<fixture::Answer> answer;  // none: nothing listens
        const char* words;
    };
    const std::vector<Case> cases{
        {"offline", std::nullopt, "conexión"},
        {"503", fixture::reply(503, {}, {{"Retry-After", "30"}}), "ocupado"},
        {"garbage", fixture::reply(200, "<html>no</html>"), "no se entiende"},
    };
    for (const Case& c : cases) {
        fixture::FixtureServer service;
        if (c.answer) {
            service.script(pathOf(tableOf(seconds)), {*c.answer});
            open(service.url());
        } else {
            open(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(fixture::closedPort())));
        }
        add(seconds);
        h->state().typedTitles(1) = DiscTitles{QStringLiteral("Mío"), {}, {}};
        ASSERT_TRUE(withDialog(0, [&](TitlesDialog& d) {
            QTest::mouseClick(&d.searchButton(), Qt::LeftButton);
            EXPECT_EQ(d.albumEdit().text(), QStringLiteral("Mío")) << c.name;
            EXPECT_EQ(column(d, 1), (QStringList{"", "", "", ""})) << c.name;
            d.accept();
        })) << c.name;
        ASSERT_EQ(h->boxes.shown.size(), 1U) << c.name;
        EXPECT_TRUE(h->boxes.shown[0].text.contains(QString::fromUtf8(c.words)))
            << c.name << ": " << h->boxes.shown[0].text.toStdString();
        EXPECT_EQ(h->state().typedTitles(1), (DiscTitles{QStringLiteral("Mío"), {}, {}})) << c.name;
        EXPECT_EQ(service.requests.size(), c.answer ? 1U : 0U) << c.name;
    }
    EXPECT_TRUE(
        QDir(cache.filePath(QStringLiteral("mb"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// "Buscar los títulos al añadir un disco sin títulos": off until ticked, remembered, and
// then a disc added without titles is looked up at once; one with titles of its own is not.
TEST_F(WindowLookup, ADiscAddedWithoutTitlesIsLookedUpWhenTheBoxIsTicked) {
    const std::vector<int> plain{300, 200, 100};
    const QString id = idOf(tableOf(plain));
    server.script(
        pathOf(tableOf(plain)),
        {fixture::reply(
            200,
            answers::discAnswer(
                id,
                {{"Hallado", "Grupo", {}, {}, {{"CD", {id}, {"Una", "Otra", "Última"}, {}}}}}))});
    // Off: adding asks nothing.
    add(plain);
    EXPECT_TRUE(server.requests.empty());
    EXPECT_TRUE(h->state().typedTitles(1).isEmpty());

    ASSERT_TRUE(withDialog(0, [&](TitlesDialog& d) {
        QCheckBox& box = d.lookUpWhenAddedBox();
        EXPECT_EQ(box.text(), QString::fromUtf8(titles::LookUpWhenAddedCaption));
        EXPECT_FALSE(box.isChecked());
        EXPECT_TRUE(box.isEnabled());
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
        EXPECT_TRUE(box.isChecked());
        saveScreenshot(d, QStringLiteral("titles-dialog-look-up-when-added"));
        QTest::mouseClick(&d.cancelButton(), Qt::LeftButton);
    }));
    // Remembered, "Cancelar" or not.
    EXPECT_TRUE(titles::lookUpWhenAdded(ui().settingPath));
    ASSERT_TRUE(
        withDialog(0, [&](TitlesDialog& d) { EXPECT_TRUE(d.lookUpWhenAddedBox().isChecked()); }));
    EXPECT_TRUE(server.requests.empty());

    // On: the disc added is looked up, and what is found is its typed titles.
    add(plain);
    ASSERT_EQ(server.requests.size(), 1U);
    EXPECT_TRUE(h->boxes.shown.empty()) << h->boxes.texts().join('|').toStdString();
    EXPECT_EQ(h->state().typedTitles(2).album, QStringLiteral("Hallado"));
    EXPECT_EQ(h->state().typedTitles(2).track(3).title, QStringLiteral("Última"));
    EXPECT_TRUE(h->state().typedTitles(1).isEmpty()) << "the disc added before stays as it was";
    EXPECT_TRUE(h->controls().Lista->item(3)->toolTip().startsWith(QStringLiteral("Una — Grupo")))
        << h->controls().Lista->item(3)->toolTip().toStdString();

    // A disc with titles of its own is not looked up.
    cdaudio::DiscTexts texts;
    texts.tracks = {{QStringLiteral("Propia"), {}}, {}, {}};
    add({310, 210, 110}, texts);
    EXPECT_EQ(server.requests.size(), 1U);

    // Off again: nothing more is asked.
    ASSERT_TRUE(withDialog(0, [&](TitlesDialog& d) {
        QCheckBox& box = d.lookUpWhenAddedBox();
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
    }));
    EXPECT_FALSE(titles::lookUpWhenAdded(ui().settingPath));
    add({320, 220});
    EXPECT_EQ(server.requests.size(), 1U);
}

// A disc whose first track is data: the release's titles go to its audio tracks, track
// for track, whether the service lists the data track or not.
TEST_F(WindowLookup, AReleaseOfADiscWithADataTrackFirstFillsItsAudioTracks) {
    std::vector<cdaudio::TrackInfo> toc = tableOf({300, 200, 100});
    toc[0].audio = false;
    const QString id = titles::identify(toc, titles::TocSource::Disc)->id;
    FakeDisc disc = FakeDisc::fromSeconds({300, 200, 100});
    disc.tracks[0].audio = false;
    tocs[1] = toc;
    for (const QStringList& listed :
         {QStringList{"Dos", "Tres"}, QStringList{"[datos]", "Dos", "Tres"}}) {
        QTemporaryDir fresh;
        qputenv("GRABETA_MUSICBRAINZ_CACHE", fresh.filePath(QStringLiteral("mb")).toUtf8());
        fixture::FixtureServer service;
        service.script(
            "/ws/2/discid/" + id.toLatin1(),
            {fixture::reply(200,
                            answers::discAnswer(
                                id, {{"Mixto", "Grupo", {}, {}, {{"CD", {id}, listed, {}}}}}))});
        open(service.url());
        h->cd.insert(disc);
        h->controls().Añadir->click();
        MainWindowHarness::settle();
        ASSERT_TRUE(withDialog(0, [&](TitlesDialog& d) {
            ASSERT_EQ(d.table().rowCount(), 3);
            QTest::mouseClick(&d.searchButton(), Qt::LeftButton);
            EXPECT_EQ(column(d, 1), (QStringList{"", "Dos", "Tres"}))
                << listed.join('|').toStdString();
        }));
        EXPECT_TRUE(h->boxes.shown.empty()) << h->boxes.texts().join('|').toStdString();
    }
}

}  // namespace
