#include "trimming/song_trimming.h"

#include "base/control_switch.h"
#include "catalogue/plan_inputs.h"
#include "catalogue/song_list.h"
#include "catalogue/tape_totals.h"
#include "catalogue/time_values.h"

namespace trimming {

namespace {

const QString Actual = QStringLiteral("T. Actual :");
const QString Despues = QStringLiteral("T. Despues :");
const QString CintaActual = QStringLiteral("C. Actual :");
const QString CintaDespues = QStringLiteral("C. Despues :");
const QString FiveBlanks(5, QLatin1Char(' '));
const QString Error = QStringLiteral("Error");
const QString Aviso = QStringLiteral("Aviso");

constexpr double MsPerSecond = 1000.0;

int selectedCount(const forms::ListBox& list) {
    int count = 0;
    for (int i = 0; i < list.listCount(); ++i) {
        if (list.selected(i)) ++count;
    }
    return count;
}

}  // namespace

SongTrimming::SongTrimming(catalogue::Context context, catalogue::SongList& songList,
                           catalogue::TapeTotals& totals)
    : c_(context), songList_(songList), totals_(totals) {}

double SongTrimming::amount() const {
    return catalogue::readNumber(c_.form.Text2->text());
}

catalogue::Cancion* SongTrimming::currentSong() const {
    const int line = c_.form.Lista->listIndex();
    if (line < 0 || line >= c_.state.NumCanciones) return nullptr;
    return &c_.state.Canciones(line + 1);
}

void SongTrimming::Recortar_Click() {
    forms::MainForm& f = c_.form;
    if (f.Lista->listIndex() == -1) {
        c_.boxes.show(QStringLiteral("No has seleccionado ninguna cancion"), forms::Style::Question,
                      Error);
        return;
    }
    if (selectedCount(*f.Lista) != 1) {
        c_.boxes.show(QStringLiteral("Selecciona una cancion."), forms::Style::Exclamation, Error);
        return;
    }
    const catalogue::Cancion* song = currentSong();
    if (!song) return;

    f.Enseña->setVisible(false);
    forms::AlternaControles(f, forms::BusyMode::Whole);
    c_.cd.setPlayEnabled(false);

    const QString songTime = catalogue::timeText(song->Segundos);
    const QString totalTime = catalogue::timeText(c_.state.TiempoTotal);
    f.Label12->setCaption(Actual + FiveBlanks + songTime);
    f.Label13->setCaption(Despues + QLatin1Char(' ') + songTime);
    f.Label14->setCaption(CintaActual + FiveBlanks + totalTime);
    f.Label15->setCaption(CintaDespues + QLatin1Char(' ') + totalTime);

    f.Text2->setText(QString());
    f.Frame5->setVisible(true);
    f.Text2->setFocus();
}

// The focus can leave Text2 after the mode has ended (the click that ends it takes the
// focus first), so the song is looked up again here.
void SongTrimming::Text2_LostFocus() {
    const catalogue::Cancion* song = currentSong();
    if (!song) return;
    const double v = amount();
    if (!(v > 0.0 && v < static_cast<double>(song->Segundos))) return;

    forms::MainForm& f = c_.form;
    const std::int16_t totalAfter = catalogue::roundHalfEven16(c_.state.TiempoTotal - v);
    const std::int16_t songAfter = catalogue::roundHalfEven16(song->Segundos - v);
    f.Label13->setCaption(Despues + QLatin1Char(' ') + catalogue::timeText(songAfter));
    f.Label15->setCaption(CintaDespues + QLatin1Char(' ') + catalogue::timeText(totalAfter));
}

void SongTrimming::Aceptar_Click() {
    forms::MainForm& f = c_.form;
    catalogue::Cancion* song = currentSong();
    if (!(amount() > 0.0) || !song) {
        c_.boxes.show(QStringLiteral("No se ha producido ningun cambio"), forms::Style::Exclamation,
                      Aviso);
        forms::AlternaControles(f, forms::BusyMode::Whole);
        f.Frame5->setVisible(false);
        return;
    }
    // The whole seconds are rounded after every trim and the milliseconds are not, so the
    // two drift apart; the milliseconds must stay above zero as well, or the song's play
    // range would end before it starts.
    const double v = amount();
    const std::int32_t milliseconds = catalogue::roundHalfEven32(v * MsPerSecond);
    if (v >= static_cast<double>(song->Segundos) || milliseconds >= song->LongitudMs) {
        c_.boxes.show(QStringLiteral("No puedes quitar mas de lo que tienes"),
                      forms::Style::Exclamation, Error);
        f.Text2->setFocus();
        return;
    }

    const forms::Answer answer =
        c_.boxes.show(QStringLiteral("¿ Estas seguro del cambio ?"), forms::Style::YesNo, Aviso);
    if (answer == forms::Answer::Yes) {
        song->Segundos = catalogue::roundHalfEven16(song->Segundos - amount());
        if (f.Principio->value()) {
            song->PosicionMs =
                catalogue::roundHalfEven32(song->PosicionMs + amount() * MsPerSecond);
        }
        song->LongitudMs = catalogue::roundHalfEven32(song->LongitudMs - amount() * MsPerSecond);
        songList_.ActualizaLinea();
    }
    forms::AlternaControles(f, forms::BusyMode::Whole);
    totals_.CalculaTotales(false);
    f.Frame5->setVisible(false);
}

void SongTrimming::Cancerlar_Click() {
    forms::MainForm& f = c_.form;
    f.Frame5->setVisible(false);
    forms::AlternaControles(f, forms::BusyMode::Whole);
    f.Lista->setEnabled(true);
    // Only a plan still calculated from the songs and settings of now comes back.
    if (c_.state.NumCaraA > 0 && catalogue::dropStalePlan(c_)) {
        c_.cd.setPlayEnabled(true);
        f.Enseña->setVisible(true);
    }
}

}  // namespace trimming
