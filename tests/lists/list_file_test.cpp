// The list file: every field through a write and a read, the files the reader refuses,
// a save killed half-way, and saves the disk refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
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
    list.discs = {{123456789, 40, QStringLiteral("Canciones de la Peña")},
                  {-5, 35, QStringLiteral("東京 — Été")}};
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
        list.discs = {{30000, 2, {}}, {12345, 1, {}}};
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
