// A changer of file discs with a bad one among good ones, through the drive window and
// the device as the main window's Añadir and Play use them: the bad disc fails the play
// that reaches its damage, with a message naming the file, and the discs around it play
// as before.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "backends/backends_support.h"
#include "backends/device_factory.h"
#include "doubles/capture_player.h"
#include "windows/drive_window.h"

namespace cdaudio {
namespace {

constexpr std::int64_t Sector = FramesPerSector;

bool writeFlac(const QString& path, std::int64_t frames, int seed) {
    return testing::writeSound(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                               testing::testSamples(frames, 2, seed));
}

// Overwrites the middle of a file and leaves its header and its end as they were: the
// disc opens, and only a play of the middle finds the damage.
bool damageTheMiddle(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    const qint64 size = file.size();
    return file.seek(size / 3) && file.write(QByteArray(int(size / 3), '\x5A')) == size / 3;
}

class FileDiscChanger : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"Uno", "Dos", "Tres"}) ASSERT_TRUE(QDir(dir_.path()).mkdir(name));
        ASSERT_TRUE(writeFlac(at("Uno/1.flac"), 100 * Sector + 7, 1));
        ASSERT_TRUE(writeFlac(at("Dos/1.flac"), 60 * Sector, 2));
        ASSERT_TRUE(writeFlac(at("Dos/roto.flac"), 400 * Sector, 3));
        ASSERT_TRUE(damageTheMiddle(at("Dos/roto.flac")));
        ASSERT_TRUE(writeFlac(at("Tres/1.flac"), 80 * Sector, 4));

        DeviceHooks hooks = DeviceHooks::system();
        hooks.createSoundPlayer = [](const QByteArray&) {
            return std::make_unique<doubles::CapturePlayer>(doubles::CapturePlayer::Pace::AtOnce);
        };
        DeviceRequest request;
        request.drives = {at("Uno"), at("Dos"), at("Tres")};
        setup_ = createDevice(request, hooks);
        ASSERT_NE(setup_.device, nullptr) << setup_.error.toStdString();
        device_ = setup_.device.get();
        QObject::connect(device_, &CdDevice::Done, [this](int code) { done_.push_back(code); });
        device_->setCommand(Command::Open);
        window_ = std::make_unique<windows::DriveWindow>(device_->changer());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    QString at(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    void insertThroughTheWindow(int index) {
        auto* discs = window_->findChild<QTreeWidget*>(QStringLiteral("Discos"));
        ASSERT_NE(discs, nullptr);
        discs->setCurrentItem(discs->topLevelItem(index));
        auto* insert = window_->findChild<QPushButton*>(QStringLiteral("Introducir"));
        ASSERT_NE(insert, nullptr);
        if (insert->isEnabled()) QTest::mouseClick(insert, Qt::LeftButton);
        ASSERT_EQ(device_->changer().inDrive(), index);
    }

    // What Añadir reads: the number of tracks and each one's length.
    std::vector<std::int32_t> trackLengths() {
        device_->setTimeFormat(format::Milliseconds);
        std::vector<std::int32_t> lengths;
        for (int t = 1; t <= device_->tracks(); ++t) {
            device_->setTrack(t);
            lengths.push_back(device_->trackLength());
        }
        return lengths;
    }

    // Plays the whole disc, as the recording plays its songs one after the other, and
    // returns the Done code.
    int playWholeDisc() {
        done_.clear();
        device_->setTimeFormat(format::Milliseconds);
        device_->setTrack(1);
        const std::int32_t from = device_->trackPosition();
        device_->setTrack(device_->tracks());
        device_->setFrom(from);
        device_->setTo(device_->trackPosition() + device_->trackLength());
        device_->setNotify(true);
        device_->setCommand(Command::Play);
        QElapsedTimer waited;
        waited.start();
        while (done_.empty() && waited.elapsed() < 10000) QCoreApplication::processEvents();
        return done_.empty() ? -1 : done_.front();
    }

    QTemporaryDir dir_;
    DeviceSetup setup_;
    CdAudioDevice* device_ = nullptr;
    std::unique_ptr<windows::DriveWindow> window_;
    std::vector<int> done_;
};

TEST_F(FileDiscChanger, ABadDiscFailsItsOwnPlayWithTheFileNamedAndTheOthersPlay) {
    auto* discs = window_->findChild<QTreeWidget*>(QStringLiteral("Discos"));
    ASSERT_NE(discs, nullptr);
    ASSERT_EQ(discs->topLevelItemCount(), 3);
    EXPECT_EQ(discs->topLevelItem(1)->text(0), QStringLiteral("Dos"));
    EXPECT_EQ(discs->topLevelItem(1)->text(1), QStringLiteral("2"));

    const std::vector<std::size_t> tracks = {1, 2, 1};
    for (int index : {0, 1, 2, 1, 0}) {
        SCOPED_TRACE(index);
        ASSERT_NO_FATAL_FAILURE(insertThroughTheWindow(index));
        // The table of contents comes from the headers: the damage does not show yet.
        EXPECT_EQ(trackLengths().size(), tracks[std::size_t(index)]);
        const int code = playWholeDisc();
        if (index == 1) {
            EXPECT_EQ(code, notify::Failure);
            EXPECT_TRUE(device_->lastError().contains(QStringLiteral("«roto.flac»")))
                << device_->lastError().toStdString();
        } else {
            EXPECT_EQ(code, notify::Successful) << device_->lastError().toStdString();
        }
    }
    window_->grab().save(QCoreApplication::applicationDirPath() +
                         QStringLiteral("/screenshots/file-disc-changer.png"));
}

}  // namespace
}  // namespace cdaudio
