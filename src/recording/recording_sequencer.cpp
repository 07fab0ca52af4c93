#include "recording/recording_sequencer.h"

#include <algorithm>

#include "base/control_switch.h"
#include "catalogue/disc_titles.h"
#include "catalogue/plan_inputs.h"
#include "catalogue/time_values.h"
#include "recording/plan_position.h"
#include "recording/recording_clock.h"
#include "recording/side_program.h"

namespace recording {

namespace {

QString tapeTurnPrompt() {
    return QStringLiteral("Cambia la cinta de cara y despues pulsa Aceptar.");
}
QString endMessage() {
    return QStringLiteral("La grabación ha terminado.");
}
QString errorTitle() {
    return QStringLiteral("Error");
}
QString noticeTitle() {
    return QStringLiteral("Aviso");
}

}  // namespace

// A plan whose songs, tape or silence have changed since it was calculated would record
// the wrong tape: the press is cancelled, so the device plays nothing, and the plan is
// dropped until the next calculation.
void Sequencer::Cd_PlayClick(bool& Cancel) {
    if (!position_.planReady() || !catalogue::planCurrent(c_)) {
        Cancel = true;
        catalogue::dropPlan(c_);
        return;
    }
    catalogue::ProgramState& state = c_.state;
    // Both are false only while paused; anything else starts a new recording. Its gains
    // come first: making them ready may read other discs than the first song's.
    const bool starting = state.EnMarcha || c_.cd.ejectEnabled();
    if (starting && gains_.ready && !gains_.ready()) {
        Cancel = true;
        return;
    }
    deselectAll();
    bool prompted = false;
    while (!discIsRight()) {
        if (!promptForDisc(forms::Style::Exclamation, errorTitle())) {
            Cancel = true;
            // A paused recording ends as at Stop; one not yet started has nothing to end.
            if (!state.EnMarcha && !c_.cd.ejectEnabled()) {
                stopRecording();
                c_.cd.setCommand(cdaudio::Command::Stop);
            }
            position_.PreparaPrimera();
            return;
        }
        prompted = true;
    }
    // Another disc went in meanwhile: the song starts again from its beginning.
    if (prompted) position_.positionCurrent();
    if (state.CancionActual == 0) position_.PreparaPrimera();
    selectCurrentLine();

    if (starting) {
        clock_.showSeparators();
        forms::AlternaControles(c_.form, forms::BusyMode::Recording);
        clock_.showSong(currentSong());
        state.HoraComienzo = catalogue::startInstant(c_.clock.now());
    }
    c_.cd.setEjectEnabled(false);
    c_.cd.setPauseEnabled(true);
    c_.cd.setStopEnabled(true);
    c_.cd.setNotify(true);
    c_.cd.setPlayEnabled(false);
    state.EnMarcha = true;
    c_.form.Timer1->setEnabled(true);
    setCurrentGain();
    cueFollowing();
}

void Sequencer::Cd_Done(int NotifyCode) {
    if (!position_.planReady()) return;
    catalogue::ProgramState& state = c_.state;
    if (state.EnMarcha && NotifyCode == cdaudio::notify::Failure) {
        failedPlay();
    } else if (state.EnMarcha && NotifyCode != cdaudio::notify::Aborted) {
        deselectAll();
        state.CancionActual = static_cast<std::int16_t>(state.CancionActual + 1);
        if (state.CancionActual <= state.NumCanciones) {
            selectCurrentLine();
            nextSong();
        } else {
            finishRecording();
        }
    } else if (c_.cd.ejectEnabled()) {
        // A stopped recording starts again from the first song; after a pause Eject is
        // off and the plan stays where it was.
        position_.PreparaPrimera();
    }
}

void Sequencer::nextSong() {
    catalogue::ProgramState& state = c_.state;
    bool tapeTurned = false;
    if (state.CancionActual == state.NumCaraA + 1) {
        askTapeTurn();
        tapeTurned = true;
    }
    if (state.CancionActual > 1 &&
        currentSong().NumCd != position_.songAt(state.CancionActual - 1).NumCd && !askNextDisc()) {
        // No play runs, so no aborted one comes to bring the plan back to its start.
        stopRecording();
        position_.PreparaPrimera();
        return;
    }
    clock_.showSong(currentSong());
    position_.positionCurrent();
    // Play is enabled only when no recording runs; then nothing may start by itself.
    if (c_.cd.playEnabled()) return;
    // The tape turn has been silence enough. The silence is the one the plan was
    // calculated with; a timer of no interval would never fire.
    const catalogue::PlanInputs* planned = state.planInputs ? &*state.planInputs : nullptr;
    if (planned && planned->silence && !tapeTurned) {
        // The song is cued to sound once the silence is over; Timer2's Play takes it up.
        // The device counts the silence in frames from the same milliseconds.
        const std::int32_t silenceMs = plannedSilenceMs();
        setCurrentGain();
        c_.cd.cueAfter(silenceMs);
        c_.form.Timer2->setInterval(std::max<std::int32_t>(silenceMs, 1));
        c_.form.Timer2->setEnabled(true);
    } else {
        playCurrent();
    }
}

void Sequencer::playCurrent() {
    setCurrentGain();
    cueFollowing();
    c_.cd.setCommand(cdaudio::Command::Play);
}

double Sequencer::gainAt(int position) const {
    return gains_.of ? gains_.of(c_.state.Orden(position)) : 0.0;
}

void Sequencer::setCurrentGain() {
    c_.cd.setGainDb(gainAt(position_.checkedPosition()));
}

void Sequencer::cueFollowing() {
    const catalogue::ProgramState& state = c_.state;
    const int current = position_.checkedPosition();
    const int next = current + 1;
    if (next > state.NumCanciones || next == state.NumCaraA + 1 ||
        position_.songAt(next).NumCd != position_.songAt(current).NumCd) {
        c_.cd.setFollowing(std::nullopt);
        return;
    }
    const PlanPosition::Range range = PlanPosition::rangeOf(position_.songAt(next));
    c_.cd.setFollowing(cdaudio::CdDevice::Following{range.from, range.to,
                                                    silenceBeforeMs(state, next), gainAt(next)});
}

std::int32_t Sequencer::plannedSilenceMs() const {
    return recording::plannedSilenceMs(c_.state);
}

void Sequencer::finishRecording() {
    c_.form.Timer1->setEnabled(false);
    c_.boxes.show(endMessage(), forms::Style::Information, noticeTitle());
    c_.cd.setPlayEnabled(true);
    c_.cd.setPauseEnabled(false);
    c_.cd.setStopEnabled(false);
    forms::AlternaControles(c_.form, forms::BusyMode::Recording);
    deselectAll();
    position_.PreparaPrimera();
}

// A play that fails would otherwise count as played and run the rest of the plan over
// a blank tape in an instant: the recording stops instead, and the user learns why.
void Sequencer::failedPlay() {
    const catalogue::Cancion song = currentSong();
    const QString cause = c_.cd.lastError();
    const std::optional<cdaudio::OutputGap> gap = c_.cd.lastGap();
    // A failure in the silence before a song comes while that song waits for its turn.
    c_.form.Timer2->setEnabled(false);
    stopRecording();
    // No aborted play follows to bring the plan back to its start, as after Stop.
    position_.PreparaPrimera();
    QString text;
    if (gap) {
        // The tape went on while the output stood still: it holds a hole, which the user
        // has to know of, and where.
        const QString seconds = QString::number(double(gap->ms) / 1000.0, 'f', 1)
                                    .replace(QLatin1Char('.'), QLatin1Char(','));
        text = QStringLiteral(
                   "La cinta tiene un hueco de %1 s %2 la canción Nº %3 del CD Nº %4: "
                   "la salida de sonido se detuvo.")
                   .arg(seconds, gap->inSilence ? QStringLiteral("antes de") : QStringLiteral("en"),
                        catalogue::twoDigits(song.Pista), catalogue::plainNumber(song.NumCd));
    } else {
        text = QStringLiteral("No se ha podido reproducir la canción Nº %1 del Cd Nº %2.")
                   .arg(catalogue::twoDigits(song.Pista), catalogue::plainNumber(song.NumCd));
        if (!cause.isEmpty()) text += QStringLiteral("\n\nCausa: ") + cause;
    }
    text += QStringLiteral("\n\nLa grabación se ha detenido; pulsa Play para empezar de nuevo.");
    c_.boxes.show(text, forms::Style::Exclamation, errorTitle());
}

void Sequencer::Timer2_Timer() {
    c_.form.Timer2->setEnabled(false);
    playCurrent();
}

// A pause in the silence keeps the silence from starting the next song on its own;
// that song is positioned already, and Play starts it.
void Sequencer::Cd_PauseClick() {
    if (!position_.planReady()) return;
    c_.form.Timer2->setEnabled(false);
    c_.state.EnMarcha = false;
    c_.cd.setEjectEnabled(false);
    c_.cd.setStopEnabled(false);
    c_.cd.setPlayEnabled(true);
    c_.cd.setPauseEnabled(false);
    c_.cd.setNotify(false);
}

void Sequencer::Cd_StopClick() {
    if (!position_.planReady()) return;
    const bool inSilence = c_.form.Timer2->enabled();
    c_.form.Timer2->setEnabled(false);
    stopRecording();
    // In the silence no play runs, so no aborted play comes to return the plan to its
    // first song: that happens here.
    if (inSilence) position_.PreparaPrimera();
}

void Sequencer::stopRecording() {
    c_.state.HoraComienzo = catalogue::startInstant(c_.clock.now());
    clock_.Timer1_Timer();
    c_.form.Timer1->setEnabled(false);
    clock_.resetSongDisplay();
    c_.cd.setPauseEnabled(false);
    c_.cd.setStopEnabled(false);
    c_.cd.setPlayEnabled(true);
    c_.cd.setEjectEnabled(true);
    clock_.hideAnimation();
    deselectAll();
    c_.state.EnMarcha = false;
    forms::AlternaControles(c_.form, forms::BusyMode::Recording);
}

// The end of the eject command must not move the plan on.
void Sequencer::Cd_EjectClick() {
    c_.state.EnMarcha = false;
}

void Sequencer::askTapeTurn() {
    const std::int32_t t0 = catalogue::startInstant(c_.clock.now());
    c_.boxes.show(tapeTurnPrompt(), forms::Style::Information, noticeTitle());
    leaveOutSince(t0);
}

// Asked once even when the disc is in already: the user may not have noticed the change.
bool Sequencer::askNextDisc() {
    const std::int32_t t0 = catalogue::startInstant(c_.clock.now());
    bool going = true;
    do {
        going = promptForDisc(forms::Style::Information, noticeTitle());
    } while (going && !discIsRight());
    leaveOutSince(t0);
    return going;
}

// A disc that no drive of this run can hold (a changer of images and folders without
// it) would be asked for without end: that prompt says so and can stop the recording.
bool Sequencer::promptForDisc(forms::Style style, const QString& title) {
    const catalogue::Cancion& song = position_.songAt(position_.checkedPosition());
    if (song.NumCd >= 1 && song.NumCd <= c_.state.NumCds &&
        c_.cd.canInsert(c_.state.DuracionCd(song.NumCd)) == cdaudio::Insertable::No)
        return c_.boxes.show(unreachablePrompt(), forms::Style::OkStop, title) !=
               forms::Answer::Cancel;
    c_.boxes.show(discPrompt(), style, title);
    return true;
}

namespace {

QString discName(int cd, const QString& album) {
    QString name = QStringLiteral("el Cd Nº ") + catalogue::plainNumber(cd);
    if (!album.isEmpty()) name += QStringLiteral(" («%1»)").arg(album);
    return name;
}

}  // namespace

QString discPromptText(int cd, const QString& album) {
    return QStringLiteral("Introduce ") + discName(cd, album) +
           QStringLiteral(" y despues pulsa Aceptar.");
}

QString Sequencer::discNamed() const {
    const catalogue::Cancion& song = position_.songAt(position_.checkedPosition());
    return discName(song.NumCd, albumOf(song.NumCd));
}

QString Sequencer::albumOf(int cd) const {
    return catalogue::discAlbum(c_.state, cd);
}

// The prompt's text is the one the recording has always shown, album or none; the
// prompt with no way out names the album, as a text of its own.
QString Sequencer::discPrompt() const {
    return discPromptText(position_.songAt(position_.checkedPosition()).NumCd);
}

QString Sequencer::unreachablePrompt() const {
    QString text = discNamed();
    text[0] = text[0].toUpper();
    return text + QStringLiteral(
                      " no está entre los discos de esta sesión: ninguna unidad lo puede tener.\n\n"
                      "Para grabar esta lista entera, abre Grabeta con ese disco. Pulsa «Detener "
                      "la grabación» para terminar aquí, o Aceptar para comprobar de nuevo.");
}

QString discPromptTitle() {
    return noticeTitle();
}

bool Sequencer::discIsRight() {
    bool correcto = false;
    position_.CompruebaCd(correcto);
    return correcto;
}

void Sequencer::leaveOutSince(std::int32_t t0) {
    c_.state.HoraComienzo =
        catalogue::roundHalfEven32(c_.state.HoraComienzo + (c_.clock.now() - t0));
}

void Sequencer::deselectAll() {
    forms::ListBox& lista = *c_.form.Lista;
    for (int i = 0; i < lista.listCount(); ++i) lista.setSelected(i, false);
}

void Sequencer::selectCurrentLine() {
    const int line = c_.state.Orden(c_.state.CancionActual) - 1;
    if (line >= 0 && line < c_.form.Lista->listCount()) c_.form.Lista->setSelected(line, true);
}

const catalogue::Cancion& Sequencer::currentSong() const {
    return position_.songAt(position_.checkedPosition());
}

}  // namespace recording
