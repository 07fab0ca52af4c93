#pragma once
// Songs put straight into the song table and the list, as an import of several discs
// leaves them, with the side capacity chosen by the test; and short ways to drive a
// calculation through the window.

#include <QPushButton>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "plan/calculation_run.h"
#include "support/main_window_harness.h"
#include "windows/plan_grid.h"
#include "windows/subsystems.h"

namespace plansupport {

struct Song {
    int cd;
    int track;
    int seconds;
    int ms = 0;  // the real length when given; seconds is then its whole seconds
};

// Lengths of songs on one disc, tracks numbered from 1.
inline std::vector<Song> disc(int cd, const std::vector<int>& seconds) {
    std::vector<Song> songs;
    for (std::size_t i = 0; i < seconds.size(); ++i)
        songs.push_back({cd, static_cast<int>(i) + 1, seconds[i]});
    return songs;
}

// Songs of one disc given by their milliseconds.
inline std::vector<Song> discMs(int cd, const std::vector<int>& ms) {
    std::vector<Song> songs;
    for (std::size_t i = 0; i < ms.size(); ++i)
        songs.push_back({cd, static_cast<int>(i) + 1, ms[i] / 1000, ms[i]});
    return songs;
}

inline std::vector<Song> operator+(std::vector<Song> a, const std::vector<Song>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each disc's tracks lie one after the other from 2 seconds on, as a drive reports them.
inline void putSongs(support::MainWindowHarness& h, const std::vector<Song>& songs,
                     int sideSeconds) {
    catalogue::ProgramState& s = h.state();
    forms::MainForm& f = h.form();
    f.Lista->clear();
    s.NumCanciones = 0;
    s.NumCds = 0;
    s.DuracionCd.fill(0);
    std::vector<std::int32_t> discEnd(catalogue::MaxCds + 1, 2000);
    int total = 0;
    for (const Song& song : songs) {
        catalogue::Cancion c;
        c.Segundos = static_cast<std::int16_t>(song.ms > 0 ? song.ms / 1000 : song.seconds);
        c.NumCd = static_cast<std::int16_t>(song.cd);
        c.Pista = static_cast<std::int16_t>(song.track);
        c.PosicionMs = discEnd[static_cast<std::size_t>(song.cd)];
        c.LongitudMs = song.ms > 0 ? song.ms : song.seconds * 1000;
        discEnd[static_cast<std::size_t>(song.cd)] += c.LongitudMs;
        s.DuracionCd(song.cd) += c.LongitudMs;
        s.Canciones(++s.NumCanciones) = c;
        if (song.cd > s.NumCds) s.NumCds = static_cast<std::int16_t>(song.cd);
        total += c.Segundos;
        f.Lista->addLine(QStringLiteral("CD %1  Canción Nº %2  --  %3 s")
                             .arg(song.cd)
                             .arg(song.track)
                             .arg(c.Segundos));
    }
    s.TiempoCaraA = static_cast<std::int16_t>(sideSeconds);
    s.TiempoCaraB = static_cast<std::int16_t>(sideSeconds);
    s.TiempoTotal = static_cast<std::int16_t>(total);
    for (forms::Control* c :
         {static_cast<forms::Control*>(f.Go), static_cast<forms::Control*>(f.Borrar),
          static_cast<forms::Control*>(f.B_todas), static_cast<forms::Control*>(f.Recortar)})
        c->setEnabled(true);
}

inline plan::CalculationRun& run(support::MainWindowHarness& h) {
    return *h.window->subsystems().run;
}

// A silence between songs, chosen as the user does it: the option, then the seconds.
inline void chooseSilence(support::MainWindowHarness& h, const QString& seconds) {
    h.form().Option6->setValue(true);
    run(h).Option6_GotFocus();
    h.form().Segundo->setText(seconds);
}

inline void pressGo(support::MainWindowHarness& h) {
    h.widget<QPushButton>("Go").click();
}

// The songs of one grid column, rows 1 on.
inline QStringList column(support::MainWindowHarness& h, int col) {
    QStringList texts;
    for (int r = 1; r < h.window->grid().rows(); ++r) texts << h.window->grid().cellText(r, col);
    return texts;
}

inline std::vector<int> orden(const catalogue::ProgramState& s) {
    std::vector<int> order;
    for (int k = 1; k <= s.NumCanciones; ++k) order.push_back(s.Orden(k));
    return order;
}

}  // namespace plansupport
