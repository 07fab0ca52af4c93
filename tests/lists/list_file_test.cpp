// The list file: every field through a write and a read, the files the reader refuses,
// a save killed half-way, and saves the disk refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <thread>

#include "lists/list_format.h"
#include "lists/list_keeper.h"
#include "support/full_disk.h"

namespace {

using lists::SavedList;

// Two discs; songs alternate between them; every field away from its default, titles
// in three scripts, the last song trimmed, a plan with both sides.
SavedList sampleList(int songs, int titleLength = 12) {
    SavedList list;
    // The second disc, of a drive, has no place: the file leaves the member out.
    list.discs = {{123456789, 40, QStringLiteral("Canciones de la Peña"),
                   QStringLiteral("/música/Peña/Canciones de la Peña")},
                  {-5, 35, QStringLiteral("東京 — Été"), {}}};
    for (int i = 1; i <= songs; ++i) {
        catalogue::Cancion c;
        c.NumCd = static_cast<std::int16_t>(i % 2 + 1);
        c.Pista = static_cast<std::int16_t>((i - 1) / 2 % 35 + 1);
        c.Segundos = static_cast<std::int16_t>(20 + i % 7);
        c.PosicionMs = 2000 + i * 31000;
        c.LongitudMs = 30500 + i;
        c.title = QStringLiteral("Año %1 ").arg(i) + QString(titleLength, QChar(0x00F1));
        c.performer = QStringLiteral("Intérprete %1").arg(i);
        list.songs.push_back({c, i == songs});
    }
    list.settings = {4,     QStringLiteral("75"), true, QStringLiteral("4"),
                     false, QStringLiteral("30"), true};
    list.settings.order = catalogue::RunningOrder::AMano;
    lists::SavedPlan plan;
    for (int i = songs; i >= 1; --i) plan.Orden.push_back(static_cast<std::int16_t>(i));
    plan.NumCaraA = static_cast<std::int16_t>((songs + 1) / 2);
    plan.inputs = {{}, 2250, 4, 75.0, true, 4.5, true, 30.0};
    for (const lists::SavedSong& s : list.songs) plan.inputs.songs.push_back(s.song);
    list.plan = plan;
    return list;
}

TEST(ListFile, EveryFieldComesBackAsItWasWritten) {
    for (const SavedList& list : {sampleList(7), sampleList(999), SavedList{}}) {
        ASSERT_EQ(lists::listFault(list), QString());
        const lists::ReadOutcome back = lists::readList(lists::writeList(list));
        ASSERT_TRUE(back.list.has_value()) << back.refusal.toStdString();
        EXPECT_TRUE(*back.list == list) << lists::writeList(list).left(400).toStdString();
    }
    SavedList withoutPlan = sampleList(3);
    withoutPlan.plan.reset();
    EXPECT_TRUE(*lists::readList(lists::writeList(withoutPlan)).list == withoutPlan);
}

// A file of version 1, which knew no level matching, still opens: with matching off,
// whatever such a file might carry under the later name.
TEST(ListFile, AVersion1FileOpensWithMatchingOff) {
    for (const bool stray : {false, true}) {
        QJsonObject root = QJsonDocument::fromJson(lists::writeList(sampleList(4))).object();
        root[QStringLiteral("version")] = 1;
        QJsonObject settings = root[QStringLiteral("settings")].toObject();
        if (stray)
            settings[QStringLiteral("igualarVolumen")] = true;
        else
            settings.remove(QStringLiteral("igualarVolumen"));
        root[QStringLiteral("settings")] = settings;
        const lists::ReadOutcome back = lists::readList(QJsonDocument(root).toJson());
        ASSERT_TRUE(back.list.has_value()) << back.refusal.toStdString();
        SavedList expected = sampleList(4);
        expected.settings.igualarVolumen = false;
        EXPECT_TRUE(*back.list == expected) << stray;
    }
}

// Lists written before the running order was kept open by disc; each order reads back
// as written.
TEST(ListFile, TheRunningOrderComesBackAndOlderListsAreByDisc) {
    QJsonObject root = QJsonDocument::fromJson(lists::writeList(sampleList(4))).object();
    EXPECT_EQ(
        root[QStringLiteral("settings")].toObject()[QStringLiteral("runningOrder")].toString(),
        QStringLiteral("mano"));
    QJsonObject settings = root[QStringLiteral("settings")].toObject();
    settings.remove(QStringLiteral("runningOrder"));
    root[QStringLiteral("settings")] = settings;
    const lists::ReadOutcome older = lists::readList(QJsonDocument(root).toJson());
    ASSERT_TRUE(older.list.has_value()) << older.refusal.toStdString();
    EXPECT_EQ(older.list->settings.order, catalogue::RunningOrder::PorDisco);
    EXPECT_EQ(older.list->plan->Orden, sampleList(4).plan->Orden);

    for (const auto order :
         {catalogue::RunningOrder::PorDisco, catalogue::RunningOrder::ComoEnLaLista,
          catalogue::RunningOrder::AMano}) {
        SavedList list = sampleList(3);
        list.settings.order = order;
        const lists::ReadOutcome back = lists::readList(lists::writeList(list));
        ASSERT_TRUE(back.list.has_value()) << back.refusal.toStdString();
        EXPECT_EQ(back.list->settings.order, order);
    }
}

// Level matching's choices are kept as members of their own: a list with them comes back
// whole, and one written before they existed (or with none chosen) has none.
TEST(ListFile, TheTargetAndTheSongsLeftOutComeBack) {
    SavedList chosen = sampleList(5);
    chosen.objetivoLufs = -14.5;
    chosen.sinIgualar = {2, 5};
    const QByteArray bytes = lists::writeList(chosen);
    const lists::ReadOutcome back = lists::readList(bytes);
    ASSERT_TRUE(back.list.has_value()) << back.refusal.toStdString();
    EXPECT_TRUE(*back.list == chosen);
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root[QStringLiteral("settings")].toObject()[QStringLiteral("objetivoLufs")], -14.5);
    EXPECT_TRUE(root[QStringLiteral("songs")]
                    .toArray()[1]
                    .toObject()[QStringLiteral("sinIgualar")]
                    .toBool());
    // Nothing chosen writes nothing new, so the file reads as before in older programs.
    const QByteArray plain = lists::writeList(sampleList(5));
    EXPECT_FALSE(plain.contains("objetivoLufs"));
    EXPECT_FALSE(plain.contains("sinIgualar"));
    // A song out of the list cannot be left out.
    SavedList stray = sampleList(3);
    stray.sinIgualar = {4};
    EXPECT_FALSE(lists::listFault(stray).isEmpty());
}

// A file is the sample written, then changed by `edit`.
QByteArray edited(const std::function<void(QJsonObject&)>& edit) {
    QJsonObject root = QJsonDocument::fromJson(lists::writeList(sampleList(4))).object();
    edit(root);
    return QJsonDocument(root).toJson();
}

// Changes one field of song `index`.
std::function<void(QJsonObject&)> songField(int index, const char* key, const QJsonValue& value) {
    return [=](QJsonObject& root) {
        QJsonArray songs = root[QStringLiteral("songs")].toArray();
        QJsonObject song = songs[index].toObject();
        song[QLatin1String(key)] = value;
        songs[index] = song;
        root[QStringLiteral("songs")] = songs;
    };
}

std::function<void(QJsonObject&)> planField(const char* key, const QJsonValue& value) {
    return [=](QJsonObject& root) {
        QJsonObject plan = root[QStringLiteral("plan")].toObject();
        plan[QLatin1String(key)] = value;
        root[QStringLiteral("plan")] = plan;
    };
}

std::function<void(QJsonObject&)> settingsField(const char* key, const QJsonValue& value) {
    return [=](QJsonObject& root) {
        QJsonObject settings = root[QStringLiteral("settings")].toObject();
        settings[QLatin1String(key)] = value;
        root[QStringLiteral("settings")] = settings;
    };
}

QJsonArray manySongs(int count) {
    QJsonArray songs;
    const QJsonObject one = QJsonDocument::fromJson(lists::writeList(sampleList(1)))
                                .object()[QStringLiteral("songs")]
                                .toArray()[0]
                                .toObject();
    for (int i = 0; i < count; ++i) songs.append(one);
    return songs;
}

struct BadFile {
    const char* name;
    QByteArray bytes;
    const char* says;  // a part of the message
};

TEST(ListFile, RefusesWhatTheProgramCouldNotHaveWritten) {
    const QByteArray good = lists::writeList(sampleList(4));
    const std::vector<BadFile> bad = {
        {"empty", QByteArray(), "dañado o incompleto"},
        {"truncated", good.left(good.size() / 2), "dañado o incompleto"},
        {"last brace missing", good.left(good.lastIndexOf('}')), "dañado o incompleto"},
        {"not JSON", QByteArray("CD 1  Canción Nº 01"), "dañado o incompleto"},
        {"an array", QByteArray("[1, 2]"), "dañado o incompleto"},
        {"another format", edited([](QJsonObject& r) { r[QStringLiteral("format")] = "otra"; }),
         "no es una lista de Grabeta"},
        {"newer version", edited([](QJsonObject& r) { r[QStringLiteral("version")] = 3; }),
         "es de la versión 3 del formato de listas y este programa lee hasta la 2"},
        {"version 2 without igualarVolumen", edited([](QJsonObject& r) {
             QJsonObject settings = r[QStringLiteral("settings")].toObject();
             settings.remove(QStringLiteral("igualarVolumen"));
             r[QStringLiteral("settings")] = settings;
         }),
         "dañado o incompleto"},
        {"igualarVolumen as a number", edited(settingsField("igualarVolumen", 1)),
         "dañado o incompleto"},
        {"an order of no name", edited(settingsField("runningOrder", "azar")),
         "dañado o incompleto"},
        {"order as a number", edited(settingsField("runningOrder", 2)), "dañado o incompleto"},
        {"objetivoLufs as text", edited(settingsField("objetivoLufs", "-14")), "dañado"},
        {"objetivoLufs over 0", edited(settingsField("objetivoLufs", 3.0)), "objetivo de volumen"},
        {"objetivoLufs under -60", edited(settingsField("objetivoLufs", -61.0)),
         "objetivo de volumen"},
        {"sinIgualar as a number", edited(songField(1, "sinIgualar", 1)), "dañado"},
        {"no version", edited([](QJsonObject& r) { r.remove(QStringLiteral("version")); }),
         "no dice de qué versión"},
        {"version as text", edited([](QJsonObject& r) { r[QStringLiteral("version")] = "1"; }),
         "no dice de qué versión"},
        {"1000 songs", edited([](QJsonObject& r) {
             r[QStringLiteral("songs")] = manySongs(1000);
             r.remove(QStringLiteral("plan"));
         }),
         "tiene 1000 canciones y una lista tiene como mucho 999"},
        {"100 discs", edited([](QJsonObject& r) {
             QJsonArray discs;
             for (int i = 0; i < 100; ++i) discs.append(r[QStringLiteral("discs")].toArray()[0]);
             r[QStringLiteral("discs")] = discs;
         }),
         "de 100 Cds"},
        {"song of a missing disc", edited(songField(1, "cd", 3)), "la canción 2 es del Cd 3"},
        {"track 0", edited(songField(0, "track", 0)), "la canción 1 es la pista 0"},
        {"track past the disc", edited(songField(0, "track", 36)), "pista 36 de un Cd de 35"},
        {"negative length", edited(songField(2, "lengthMs", -1)), "negativa"},
        {"length 0", edited(songField(2, "lengthMs", 0)),
         "tiene una canción imposible: Cd Nº 2, pista 02, que no dura nada."},
        {"length of 100 minutes", edited(songField(0, "lengthMs", 6000000)),
         "Cd Nº 2, pista 01, que dura más de 99 : 59"},
        {"length of 2^31 - 1 ms", edited(songField(0, "lengthMs", 2147483647)),
         "que dura más de 99 : 59"},
        {"two impossible songs, one message", edited([](QJsonObject& r) {
             songField(0, "lengthMs", 0)(r);
             songField(3, "lengthMs", 7000000)(r);
         }),
         "tiene canciones imposibles: Cd Nº 2, pista 01, que no dura nada; Cd Nº 1, pista 02, "
         "que dura más de 99 : 59."},
        {"fractional seconds", edited(songField(2, "seconds", 12.5)), "dañado"},
        {"seconds past 16 bits", edited(songField(2, "seconds", 40000)), "dañado"},
        {"length as text", edited(songField(2, "lengthMs", "100")), "dañado"},
        {"title missing", edited([](QJsonObject& r) {
             QJsonArray songs = r[QStringLiteral("songs")].toArray();
             QJsonObject song = songs[0].toObject();
             song.remove(QStringLiteral("title"));
             songs[0] = song;
             r[QStringLiteral("songs")] = songs;
         }),
         "dañado"},
        {"too long in total", edited([](QJsonObject& r) {
             QJsonArray songs = r[QStringLiteral("songs")].toArray();
             for (int i = 0; i < songs.size(); ++i) {
                 QJsonObject song = songs[i].toObject();
                 song[QStringLiteral("seconds")] = 9000;
                 songs[i] = song;
             }
             r[QStringLiteral("songs")] = songs;
         }),
         "duran más que el tiempo máximo"},
        {"plan repeats a song", edited(planField("order", QJsonArray{1, 2, 2, 4})), "una vez"},
        {"plan names song 5 of 4", edited(planField("order", QJsonArray{1, 2, 3, 5})), "una vez"},
        {"plan short of a song", edited(planField("order", QJsonArray{1, 2, 3})), "reparte"},
        {"empty side A", edited(planField("sideA", 0)), "reparte"},
        {"side A longer than the list", edited(planField("sideA", 5)), "reparte"},
        {"tape 5", edited(settingsField("tape", 5)), "la cinta, la parada o el límite"},
        {"minutes longer than the box", edited(settingsField("minutos", "1000")),
         "la cinta, la parada o el límite"},
        {"settings missing", edited([](QJsonObject& r) { r.remove(QStringLiteral("settings")); }),
         "dañado"},
    };
    for (const BadFile& file : bad) {
        const lists::ReadOutcome outcome = lists::readList(file.bytes);
        EXPECT_FALSE(outcome.list.has_value()) << file.name;
        EXPECT_TRUE(outcome.refusal.startsWith(QStringLiteral("No se puede abrir esta lista: ")))
            << file.name << ": " << outcome.refusal.toStdString();
        EXPECT_TRUE(outcome.refusal.contains(QString::fromUtf8(file.says)))
            << file.name << ": " << outcome.refusal.toStdString();
    }
}

// Titles typed for the second disc only: the first disc's entry stays empty, and a file
// without any titles (every earlier file) opens with none.
TEST(ListFile, TypedTitlesComeBackAndOlderFilesHaveNone) {
    SavedList list = sampleList(5);
    list.typedTitles = {{},
                        {QStringLiteral("Álbum tecleado"),
                         QStringLiteral("Los de \"casa\""),
                         {{QStringLiteral("Uno"), {}}, {}, {{}, QStringLiteral("東京")}}}};
    ASSERT_EQ(lists::listFault(list), QString());
    const QByteArray bytes = lists::writeList(list);
    const QJsonArray titles =
        QJsonDocument::fromJson(bytes).object()[QStringLiteral("titles")].toArray();
    ASSERT_EQ(titles.size(), 1);  // the empty entry of the first disc is not written
    EXPECT_EQ(titles[0].toObject()[QStringLiteral("cd")].toInt(), 2);
    const lists::ReadOutcome back = lists::readList(bytes);
    ASSERT_TRUE(back.list.has_value()) << back.refusal.toStdString();
    EXPECT_TRUE(*back.list == list);

    const QByteArray older = lists::writeList(sampleList(5));
    EXPECT_FALSE(QJsonDocument::fromJson(older).object().contains(QStringLiteral("titles")));
    EXPECT_TRUE(lists::readList(older).list->typedTitles.empty());
}

TEST(ListFile, RefusesTypedTitlesTheProgramCouldNotHaveWritten) {
    const QJsonObject good{{QStringLiteral("cd"), 1},
                           {QStringLiteral("album"), QStringLiteral("A")},
                           {QStringLiteral("performer"), QString()},
                           {QStringLiteral("tracks"),
                            QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("T")},
                                                   {QStringLiteral("performer"), QString()}}}}};
    auto with = [&](const std::function<void(QJsonObject&)>& change, int copies = 1) {
        return edited([=](QJsonObject& root) {
            QJsonObject entry = good;
            change(entry);
            QJsonArray titles;
            for (int i = 0; i < copies; ++i) titles.append(entry);
            root[QStringLiteral("titles")] = titles;
        });
    };
    ASSERT_TRUE(lists::readList(with([](QJsonObject&) {})).list.has_value());
    const std::vector<BadFile> bad = {
        {"a disc the list lacks", with([](QJsonObject& e) { e[QStringLiteral("cd")] = 3; }),
         "dañado"},
        {"one disc twice", with([](QJsonObject&) {}, 2), "dañado"},
        {"no tracks", with([](QJsonObject& e) { e.remove(QStringLiteral("tracks")); }), "dañado"},
        {"a track without its performer", with([](QJsonObject& e) {
             e[QStringLiteral("tracks")] = QJsonArray{QJsonObject{{QStringLiteral("title"), "T"}}};
         }),
         "dañado"},
        {"an album too long",
         with([](QJsonObject& e) { e[QStringLiteral("album")] = QString(1001, QLatin1Char('a')); }),
         "los títulos del Cd 1 son demasiado largos"},
        {"titles not a list",
         edited([](QJsonObject& r) { r[QStringLiteral("titles")] = QStringLiteral("A"); }),
         "dañado"},
    };
    for (const BadFile& file : bad) {
        const lists::ReadOutcome outcome = lists::readList(file.bytes);
        EXPECT_FALSE(outcome.list.has_value()) << file.name;
        EXPECT_TRUE(outcome.refusal.contains(QString::fromUtf8(file.says)))
            << file.name << ": " << outcome.refusal.toStdString();
    }
}

// A child writes two large lists in turn, without end, saying through a pipe as each save
// starts; it is killed just after such a word, in the middle of that save, and the file
// is then one of the two lists, whole, every time.
TEST(ListFile, ASaveKilledHalfWayLeavesTheFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ultima-lista.json"));
    SavedList other = sampleList(999, 400);
    other.settings.tape = 3;
    const QByteArray first = lists::writeList(sampleList(999, 400));
    const QByteArray second = lists::writeList(other);
    ASSERT_GT(first.size(), 1'000'000);
    ASSERT_EQ(lists::writeWhole(path, first), QString());

    bool sawSecond = false;
    for (int round = 0; round < 12; ++round) {
        int starts[2] = {-1, -1};
        ASSERT_EQ(pipe(starts), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(starts[0]);
            for (long i = 0;; ++i) {
                const char word = 's';
                if (write(starts[1], &word, 1) != 1) _exit(1);
                (void)lists::writeWhole(path, (i % 2) != 0 ? first : second);
            }
        }
        close(starts[1]);
        // The save after round + 1 whole ones: some rounds kill it before its first byte
        // is written, some after its last.
        for (int started = 0; started < round + 2;) {
            char word = 0;
            ASSERT_EQ(read(starts[0], &word, 1), 1);
            ++started;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(round * 150));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(starts[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray found = file.readAll();
        EXPECT_TRUE(found == first || found == second)
            << "round " << round << ": " << found.size() << " bytes";
        EXPECT_TRUE(lists::readList(found).list.has_value()) << "round " << round;
        sawSecond = sawSecond || found == second;
    }
    EXPECT_TRUE(sawSecond) << "the child never finished a save";
}

// A save the disk refuses leaves the old file whole and says why in the user's words, and
// the first save once there is space again writes the new list: whether the refusal
// comes at the flush of a short list (its bytes sat in the file's buffer until then) or
// in the middle of a long one.
void refusedSavesKeepTheOldFile(support::FullDisk::Way way) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString skip;
    const auto disk = support::FullDisk::make(way, dir.path(), &skip);
    if (!disk) GTEST_SKIP() << skip.toStdString();
    const QString path = dir.filePath(QStringLiteral("ultima-lista.json"));
    const QByteArray old = lists::writeList(sampleList(2));
    ASSERT_EQ(lists::writeWhole(path, old), QString());

    for (const int songs : {9, 60}) {
        SCOPED_TRACE(songs);
        const QByteArray newer = lists::writeList(sampleList(songs));
        ASSERT_EQ(newer.size() > 16 * 1024, songs == 60);
        disk->fill();
        const QString why = lists::writeWhole(path, newer);
        disk->free();
        EXPECT_EQ(why.toStdString(), disk->reason().toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == old);
        file.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
                  QStringList{QStringLiteral("ultima-lista.json")});

        ASSERT_EQ(lists::writeWhole(path, newer), QString());
        EXPECT_TRUE(*lists::readListFile(path).list == sampleList(songs));
        ASSERT_EQ(lists::writeWhole(path, old), QString());
    }
}

TEST(ListFile, SavesRefusedOnAFullTmpfsKeepTheOldFile) {
    refusedSavesKeepTheOldFile(support::FullDisk::Way::Tmpfs);
}

TEST(ListFile, SavesRefusedPastTheFileSizeLimitKeepTheOldFile) {
    refusedSavesKeepTheOldFile(support::FullDisk::Way::SizeLimit);
}

// A list saved over a link is saved in the link's place: the file it pointed to,
// outside the folder, is as it was. A list that is a device or a FIFO is refused at once.
TEST(ListFile, NeverWritesThroughALinkNorReadsWhatIsNoFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString outside = dir.filePath("importante.txt");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no tocar");
    }
    const QString path = dir.filePath("ultima-lista.json");
    ASSERT_TRUE(QFile::link(outside, path));
    const QByteArray list = lists::writeList(sampleList(3));
    ASSERT_EQ(lists::writeWhole(path, list), QString());
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(*lists::readListFile(path).list == sampleList(3));
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "no tocar");

    const QString fifo = dir.filePath("tuberia.json");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& other : {QStringLiteral("/dev/zero"), fifo}) {
        const lists::ReadOutcome outcome = lists::readListFile(other);
        EXPECT_FALSE(outcome.list);
        EXPECT_TRUE(outcome.refusal.contains(QStringLiteral("no es un archivo normal")))
            << outcome.refusal.toStdString();
    }
}

}  // namespace

namespace {

// A disc at hand of two tracks: 150..1649 and 1650..2399 (sectors, the lead-in's two
// seconds included); its songs by what the list says of them.
TEST(ListFile, SongsOffTheirDiscsAreNamedInOneSentence) {
    const std::vector<cdaudio::TrackInfo> toc = {{0, 1500, true}, {1500, 750, true}};
    const auto tables = [&](std::int32_t fingerprint) {
        return fingerprint == 30000 ? std::vector<std::vector<cdaudio::TrackInfo>>{toc}
                                    : std::vector<std::vector<cdaudio::TrackInfo>>{};
    };
    const auto song = [](int cd, int track, std::int32_t from, std::int32_t length) {
        catalogue::Cancion c;
        c.NumCd = static_cast<std::int16_t>(cd);
        c.Pista = static_cast<std::int16_t>(track);
        c.PosicionMs = from;
        c.LongitudMs = length;
        return lists::SavedSong{c, false};
    };
    struct Case {
        const char* name;
        std::vector<lists::SavedSong> songs;
        const char* says;  // empty: nothing to say
    };
    const Case cases[] = {
        {"whole tracks", {song(1, 1, 2000, 20000), song(1, 2, 22000, 10000)}, ""},
        {"trimmed within its track", {song(1, 2, 23000, 8000)}, ""},
        {"7 s past its track",
         {song(1, 1, 2000, 27000)},
         "la canción del Cd Nº 1, pista 01 no cabe en su pista del disco."},
        {"before its track", {song(1, 2, 21000, 5000)}, "la canción del Cd Nº 1, pista 02 no cabe"},
        {"a track the disc has not", {song(1, 3, 32000, 1000)}, "Cd Nº 1, pista 03"},
        {"two of them",
         {song(1, 1, 2000, 27000), song(1, 2, 22000, 10000), song(1, 2, 22000, 10001)},
         "las canciones del Cd Nº 1, pista 01; del Cd Nº 1, pista 02 no caben en sus pistas"},
        // No disc at hand has the second CD: nothing is said of it here.
        {"a disc not at hand", {song(2, 1, 2000, 999999)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedList list;
        list.discs = {{30000, 2, {}, {}}, {12345, 1, {}, {}}};
        list.songs = c.songs;
        const QString said = lists::songsOffTheirDiscs(list, tables);
        if (*c.says == '\0') {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
        }
    }
}

}  // namespace
