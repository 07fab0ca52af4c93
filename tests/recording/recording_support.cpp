#include "recording/recording_support.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "catalogue/plan_inputs.h"
#include "catalogue/song_list.h"
#include "recording/plan_position.h"
#include "recording/recording_clock.h"
#include "recording/recording_sequencer.h"

namespace recording_support {

void RecordingHarness::setUpPlan(const std::vector<doubles::FakeDisc>& discsToImport,
                                 const std::vector<Planned>& order, int numCaraA, int trimStartMs) {
    discs = discsToImport;
    catalogue::ProgramState& s = state();
    forms::MainForm& f = form();
    // Tracks left out of the plan were deleted from the list: a plan covers every song.
    int song = 0;
    std::vector<std::pair<int, int>> songOf;  // (cd, track) of each song number
    for (std::size_t d = 0; d < discs.size(); ++d) {
        const int cdNumber = static_cast<int>(d) + 1;
        s.DuracionCd(cdNumber) = discs[d].fingerprint();
        const auto tracks = static_cast<int>(discs[d].tracks.size());
        for (int t = 1; t <= tracks; ++t) {
            const bool planned = std::any_of(order.begin(), order.end(), [&](const Planned& p) {
                return p.cd == cdNumber && p.track == t;
            });
            if (!planned) continue;
            const doubles::FakeTrack& track = discs[d].tracks[static_cast<std::size_t>(t - 1)];
            catalogue::Cancion& c = s.Canciones(++song);
            c.NumCd = static_cast<std::int16_t>(cdNumber);
            c.Pista = static_cast<std::int16_t>(t);
            c.PosicionMs = track.positionMs;
            c.LongitudMs = track.lengthMs;
            c.Segundos = static_cast<std::int16_t>(track.lengthMs / 1000);
            f.Lista->addLine(
                catalogue::songLine(cdNumber, t, tracks, c.Segundos / 60, c.Segundos % 60));
            songOf.emplace_back(cdNumber, t);
        }
    }
    s.NumCanciones = static_cast<std::int16_t>(song);
    s.NumCds = static_cast<std::int16_t>(discs.size());
    for (std::size_t p = 0; p < order.size(); ++p) {
        int number = 0;
        for (std::size_t i = 0; i < songOf.size(); ++i) {
            if (songOf[i] == std::pair{order[p].cd, order[p].track})
                number = static_cast<int>(i) + 1;
        }
        s.Orden(static_cast<int>(p) + 1) = static_cast<std::int16_t>(number);
    }
    s.NumCaraA = static_cast<std::int16_t>(numCaraA);
    if (trimStartMs > 0) {
        catalogue::Cancion& first = s.Canciones(s.Orden(1));
        first.PosicionMs += trimStartMs;
        first.LongitudMs -= trimStartMs;
    }
    f.Go->setEnabled(true);
    f.Borrar->setEnabled(true);
    f.B_todas->setEnabled(true);
    f.Recortar->setEnabled(true);
    // A calculation starts with the recording flag set, and its plan ends positioned.
    s.EnMarcha = true;
    position().PreparaPrimera();
    cd.setPlayEnabled(true);
    catalogue::notePlanInputs(window->context());
}

void RecordingHarness::chooseSilence(const QString& seconds) {
    // The plan set up counts as calculated with this silence: a change of the silence
    // after a calculation drops the plan, so it is taken again afterwards.
    const bool planned = state().planInputs.has_value();
    if (seconds.isEmpty()) {
        form().Option5->setValue(true);
        form().Segundo->setEnabled(false);
    } else {
        form().Option6->setValue(true);
        form().Segundo->setEnabled(true);
        form().Segundo->setText(seconds);
    }
    if (planned) {
        catalogue::notePlanInputs(window->context());
        cd.setPlayEnabled(true);
    }
}

recording::PlanPosition& RecordingHarness::position() {
    return *window->subsystems().position;
}
recording::RecordingClock& RecordingHarness::clock() {
    return *window->subsystems().clock;
}
recording::Sequencer& RecordingHarness::sequencer() {
    return *window->subsystems().sequencer;
}

std::pair<int, int> RecordingHarness::rangeOf(int cdNumber, int track) const {
    const doubles::FakeTrack& t = discs.at(static_cast<std::size_t>(cdNumber - 1))
                                      .tracks.at(static_cast<std::size_t>(track - 1));
    return {t.positionMs, t.positionMs + t.lengthMs};
}

void RecordingHarness::press(cdaudio::Button button) {
    cd.press(button);
    settle();
}

void RecordingHarness::endPlay(int code, const QString& error) {
    cd.finishPlay(code, error);
    settle();
}

void RecordingHarness::tickFor(int seconds) {
    for (int i = 0; i < seconds; ++i) {
        MainWindowHarness::clock.advance(1.0);
        if (form().Timer1->enabled()) clock().Timer1_Timer();
    }
}

namespace {
QChar digitOf(const forms::PictureBox& box) {
    const QString name = box.pictureName();
    if (name.startsWith(QLatin1String("digit")) && name.size() == 6) return name.back();
    return u'_';
}
// One digit, or the two of a pair of narrow digits ("digit1+digit2" reads "12").
QString digitsOf(const forms::PictureBox& box) {
    const QStringList parts = box.pictureName().split(u'+');
    if (parts.size() != 2) return QString(digitOf(box));
    QString both;
    for (const QString& part : parts) {
        both += part.startsWith(QLatin1String("digit")) && part.size() == 6 ? part.back() : u'_';
    }
    return both;
}
}  // namespace

QString RecordingHarness::clockReading() {
    const forms::MainForm& f = form();
    QString reading;
    for (int n : {16, 12, 13}) reading += digitOf(f.Picture(n));
    reading += u':';
    for (int n : {14, 15}) reading += digitOf(f.Picture(n));
    return reading;
}

QString RecordingHarness::songReading() {
    const forms::MainForm& f = form();
    QString reading = digitsOf(f.Picture(22));
    reading += u'-';
    for (int n : {20, 21}) reading += digitOf(f.Picture(n));
    return reading;
}

int RecordingHarness::frameShown() {
    int shown = 0;
    for (int n = 27; n <= 30; ++n) {
        if (form().Picture(n).visible()) shown = shown == 0 ? n : -1;
    }
    return shown;
}

std::vector<int> RecordingHarness::selectedLines() {
    std::vector<int> lines;
    for (int i = 0; i < form().Lista->listCount(); ++i) {
        if (form().Lista->selected(i)) lines.push_back(i);
    }
    return lines;
}

// The switch has frozen the window: the buttons that start another mode are off while
// the list and Salir stay usable.
bool RecordingHarness::controlsSwitched() {
    return !form().Go->enabled() && !form().Añadir->enabled() && !form().Option1->enabled() &&
           form().Lista->enabled() && form().Salir->enabled();
}

}  // namespace recording_support
