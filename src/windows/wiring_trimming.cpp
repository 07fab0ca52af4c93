// Makes the trimming handlers and connects the trimming frame's controls to them.
#include <QLineEdit>
#include <QPushButton>

#include "trimming/song_trimming.h"
#include "windows/main_window.h"
#include "windows/subsystems.h"

namespace windows {

void wireTrimming(MainWindow& window, Subsystems& s) {
    s.trimming = std::make_unique<trimming::SongTrimming>(window.context(), *s.songList, *s.totals);
    trimming::SongTrimming* trimming = s.trimming.get();
    const MainControls& c = window.controls();

    QObject::connect(c.Recortar, &QPushButton::clicked, &window,
                     [trimming] { trimming->Recortar_Click(); });
    QObject::connect(c.Aceptar, &QPushButton::clicked, &window,
                     [trimming] { trimming->Aceptar_Click(); });
    QObject::connect(c.Cancerlar, &QPushButton::clicked, &window,
                     [trimming] { trimming->Cancerlar_Click(); });
    window.onFocusOut(c.Text2, [trimming] { trimming->Text2_LostFocus(); });
}

}  // namespace windows
