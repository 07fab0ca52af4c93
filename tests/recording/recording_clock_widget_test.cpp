// The recording clock, the song display and the turning disc.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>
#include <QWidget>

#include "base/scrambled_texts.h"
#include "recording/recording_clock.h"
#include "recording/recording_support.h"

namespace {

using recording_support::RecordingHarness;

class RecordingClockTest : public ::testing::Test {
  protected:
    void runningSince(std::int32_t start, double now) {
        h.state().EnMarcha = true;
        h.state().HoraComienzo = start;
        h.MainWindowHarness::clock.seconds = now;
    }
    void tick() { h.clock().Timer1_Timer(); }
    RecordingHarness h;
};

struct Reading {
    std::int32_t start;
    double now;
    const char* shown;
    double elapsed;
};

TEST_F(RecordingClockTest, ShowsWholeMinutesAndSecondsOfTheElapsedTime) {
    const Reading readings[] = {
        {3600, 3670.4, "001:10", 70.4},  {3600, 3661.4, "001:01", 61.4},
        {86390, 5.0, "000:15", 15.0},    // across midnight
        {3600, 3599.6, "000:00", -0.4},  // just below zero, as right after a Stop
        {0, 59999.9, "999:59", 59999.9},
    };
    for (const Reading& r : readings) {
        runningSince(r.start, r.now);
        tick();
        EXPECT_EQ(h.clockReading(), QString::fromLatin1(r.shown)) << r.start << " " << r.now;
        EXPECT_NEAR(h.state().Transcurrido, r.elapsed, 0.01);
    }
}

TEST_F(RecordingClockTest, PausedTicksMoveTheStartAndLeaveTheDisplay) {
    runningSince(3600, 3670.4);
    tick();
    h.state().EnMarcha = false;
    const int frame = h.frameShown();
    for (int i = 0; i < 120; ++i) {
        h.MainWindowHarness::clock.advance(1.0);
        tick();
    }
    EXPECT_EQ(h.state().HoraComienzo, 3720);
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:10"));
    EXPECT_EQ(h.frameShown(), frame);
    h.state().EnMarcha = true;
    tick();
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:10"));
}

TEST_F(RecordingClockTest, MinimizedWindowCarriesTheTimeInItsTitle) {
    runningSince(3600, 3670.4);
    tick();
    h.window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(h.form().window->minimized());
    h.MainWindowHarness::clock.advance(65.0);
    tick();
    EXPECT_EQ(forms::clockTitlePrefix(), QStringLiteral("Grabando "));
    EXPECT_EQ(h.window->windowTitle(), QStringLiteral("Grabando 002 : 15"));
    EXPECT_EQ(h.clockReading(), QStringLiteral("001:10"));

    h.window->setWindowState(Qt::WindowNoState);
    h.MainWindowHarness::clock.advance(1.0);
    tick();
    EXPECT_EQ(h.window->windowTitle(), h.state().TituloVentana);
    EXPECT_EQ(h.clockReading(), QStringLiteral("002:16"));
}

TEST_F(RecordingClockTest, DiscTurnsAQuarterEachTickAndGoesOnAfterBeingHidden) {
    runningSince(3600, 3600.0);
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        tick();
        frames.push_back(h.frameShown());
    }
    EXPECT_EQ(frames, (std::vector<int>{27, 28, 29, 30, 27}));
    h.clock().hideAnimation();
    EXPECT_EQ(h.frameShown(), 0);
    tick();
    EXPECT_EQ(h.frameShown(), 28);
}

TEST_F(RecordingClockTest, PonDigitoTakesOnlyASingleDigit) {
    forms::PictureBox& box = h.form().Picture(22);
    h.clock().PonDigito(box, QStringLiteral("4"));
    const char* ignored[] = {"", "-", "12", "x", " 5", "05"};
    for (const char* text : ignored) {
        h.clock().PonDigito(box, QString::fromLatin1(text));
        EXPECT_EQ(box.pictureName(), QStringLiteral("digit4")) << '"' << text << '"';
    }
    for (int digit = 0; digit <= 9; ++digit) {
        h.clock().PonDigito(box, QString::number(digit));
        EXPECT_EQ(box.pictureName(), QStringLiteral("digit%1").arg(digit));
    }
}

// From CD 10 on the CD number fills the one box with two narrow digits drawn from the
// digit holders; it never keeps the digit of an earlier disc.
TEST_F(RecordingClockTest, SongDisplayShowsTheWholeCdNumberAndTheTrack) {
    catalogue::Cancion song;
    struct Shown {
        int cd, track;
        const char* reading;
    };
    for (const Shown& s : {Shown{3, 4, "3-04"}, Shown{10, 17, "10-17"}, Shown{99, 1, "99-01"},
                           Shown{7, 12, "7-12"}}) {
        song.NumCd = static_cast<std::int16_t>(s.cd);
        song.Pista = static_cast<std::int16_t>(s.track);
        h.clock().showSong(song);
        EXPECT_EQ(h.songReading(), QString::fromLatin1(s.reading)) << s.cd;
    }
    song.NumCd = 12;
    h.clock().showSong(song);
    h.clock().showSeparators();
    h.show();
    // Both halves of the box are drawn on the screen, each with a digit in it.
    const QImage box = h.window->findChild<QWidget*>(QStringLiteral("Picture22"))->grab().toImage();
    auto colours = [&box](int left, int right) {
        QSet<QRgb> seen;
        for (int x = left; x < right; ++x)
            for (int y = 0; y < box.height(); ++y) seen.insert(box.pixel(x, y));
        return seen.size();
    };
    EXPECT_GT(colours(0, box.width() / 2), 2);
    EXPECT_GT(colours(box.width() / 2, box.width()), 2);
    h.screenshot(QStringLiteral("song-display-cd-12"));
    h.clock().resetSongDisplay();
    EXPECT_EQ(h.songReading(), QStringLiteral("0-00"));
}

}  // namespace
