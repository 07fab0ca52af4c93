// Makes the song catalogue's handlers and connects the controls' events to them.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "catalogue/song_deletion.h"
#include "catalogue/song_list.h"
#include "catalogue/tape_totals.h"
#include "catalogue/track_import.h"
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

// An option's click: it has just been selected, by the user or from code.
template <typename Handler>
void onSelected(MainWindow& window, QRadioButton* option, Handler handler) {
    QObject::connect(option, &QRadioButton::toggled, &window, [handler](bool checked) {
        if (checked) handler();
    });
}

}  // namespace

void wireCatalogue(MainWindow& window, Subsystems& s) {
    const catalogue::Context context = window.context();
    s.songList = std::make_unique<catalogue::SongList>(context);
    s.totals = std::make_unique<catalogue::TapeTotals>(context);
    s.import = std::make_unique<catalogue::TrackImport>(context, *s.totals);
    s.deletion = std::make_unique<catalogue::SongDeletion>(context, *s.totals);

    catalogue::TapeTotals* totals = s.totals.get();
    catalogue::SongDeletion* deletion = s.deletion.get();
    catalogue::TrackImport* import = s.import.get();
    const MainControls& c = window.controls();

    onSelected(window, c.Option1, [totals] { totals->Option1_Click(); });
    onSelected(window, c.Option2, [totals] { totals->Option2_Click(); });
    onSelected(window, c.Option3, [totals] { totals->Option3_Click(); });
    onSelected(window, c.Option4, [totals] { totals->Option4_Click(); });
    window.onFocusIn(c.Option1, [totals] { totals->Option1_GotFocus(); });
    window.onFocusOut(c.Minutos, [totals] { totals->Minutos_LostFocus(); });

    QObject::connect(c.Añadir, &QPushButton::clicked, &window,
                     [import] { import->Añadir_Click(); });
    QObject::connect(c.Borrar, &QPushButton::clicked, &window,
                     [deletion] { deletion->Borrar_Click(); });
    QObject::connect(c.B_todas, &QPushButton::clicked, &window,
                     [deletion] { deletion->B_todas_Click(); });
    window.onKeyDown(c.Lista,
                     [deletion](int key, int shift) { deletion->Lista_KeyDown(key, shift); });
}

}  // namespace windows
