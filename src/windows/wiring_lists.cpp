// Makes the list keeper, the right-click menu of Lista with its shortcuts, and the
// writing of the last list after every handler that may change it.
//
// The last list is written from here, after the other rooms' handlers of the same events
// have run, rather than from inside each handler: the handlers stay as they are, and
// one place lists every event that can change the songs, the settings or the plan. The
// keeper compares the bytes with the last ones written, so an event that changed
// nothing writes nothing.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include "lists/list_capture.h"
#include "lists/list_keeper.h"
#include "windows/choice_dialog.h"
#include "windows/levels_ui.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"
#include "windows/qt_seams.h"
#include "windows/subsystems.h"
#include "windows/title_lookup_ui.h"
#include "windows/titles_dialog.h"

namespace windows {

namespace {

// An action of the list's menu, its shortcut working anywhere in the window and shown
// in its tooltip.
QAction* listAction(MainWindow& window, QMenu& menu, const QString& text, const QKeySequence& keys,
                    const char* name) {
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    QString plain = text;
    plain.remove(QLatin1Char('&'));
    action->setToolTip(plain + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) +
                       QLatin1Char(')'));
    window.addAction(action);
    menu.addAction(action);
    return action;
}

}  // namespace

void wireLists(MainWindow& window, Subsystems& s) {
    const catalogue::Context context = window.context();
    s.fileDialogs = std::make_unique<QtFileDialogs>(&window);
    s.chooser = std::make_unique<QtChooser>(&window);
    s.restore = std::make_unique<lists::ListRestore>(context, *s.deletion, *s.totals, *s.run,
                                                     *s.presentation);
    s.lists = std::make_unique<lists::ListKeeper>(
        context, *s.restore, *s.fileDialogs, *s.chooser,
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    lists::ListKeeper* keeper = s.lists.get();
    const MainControls& c = window.controls();

    auto* menu = new QMenu(c.Lista);
    menu->setObjectName(QStringLiteral("listMenu"));
    menu->setToolTipsVisible(true);
    QAction* recover = listAction(window, *menu, QStringLiteral("&Recuperar la última lista"),
                                  QKeySequence(Qt::CTRL | Qt::Key_R), "recoverList");
    QAction* saveAs = listAction(window, *menu, QStringLiteral("&Guardar lista como…"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "saveListAs");
    QAction* openList = listAction(window, *menu, QStringLiteral("&Abrir lista…"),
                                   QKeySequence(Qt::CTRL | Qt::Key_O), "openList");
    QObject::connect(recover, &QAction::triggered, &window,
                     [keeper] { keeper->Recuperar_Click(); });
    QObject::connect(saveAs, &QAction::triggered, &window,
                     [keeper] { keeper->GuardarComo_Click(); });
    QObject::connect(openList, &QAction::triggered, &window, [keeper] { keeper->Abrir_Click(); });
    // Level matching's item for the song the menu opens on, told before the menu shows.
    wireSongMenu(window, *s.levels, *menu);
    s.levels->listChanged = [keeper] { keeper->listChanged(); };
    c.Lista->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(c.Lista, &QWidget::customContextMenuRequested, menu,
                     [menu, list = c.Lista](const QPoint& at) {
                         menu->popup(list->viewport()->mapToGlobal(at));
                     });

    // "Títulos del disco…", after the list's own items; taken titles are written at once.
    s.titles = std::make_unique<TitlesUi>();
    wireTitles(window, *s.titles, *menu, [keeper] { keeper->listChanged(); });
    // "Buscar en MusicBrainz": the look-up room, under its own progress dialog and chooser;
    // what it finds is the one release the user took (a failure or a cancel it has told).
    auto* titleLookup = new lookup::TitleLookup(lookup::LookupOptions::standard(), &window);
    s.titles->lookup = [&window, titleLookup](int /*cd*/,
                                              const std::vector<cdaudio::TrackInfo>& toc) {
        catalogue::TitlesAnswer answer;
        const std::optional<titles::DiscIdentity> disc =
            titles::identify(toc, titles::TocSource::Disc);
        if (!disc) {
            answer.failure = QStringLiteral("Este disco no tiene pistas de sonido que buscar.");
            return answer;
        }
        TitleChooser chooser(&window);
        const std::optional<catalogue::DiscTitles> found =
            lookUpTitles(&window, *titleLookup, *disc, chooser, window.context().boxes);
        if (found) {
            // The dialog takes a release's tracks as the disc's audio tracks in turn.
            catalogue::DiscTitles audio = *found;
            audio.tracks.clear();
            for (std::size_t t = 0; t < found->tracks.size() && t < disc->audio.size(); ++t) {
                if (disc->audio[t]) audio.tracks.push_back(found->tracks[t]);
            }
            answer.releases.push_back({audio, QString()});
        } else {
            answer.cancelled = true;
        }
        return answer;
    };

    // Every event another room handles that can change what the list file holds.
    auto changed = [keeper] { keeper->listChanged(); };
    for (QPushButton* button :
         {c.Añadir, c.Borrar, c.B_todas, c.Go, c.Recortar, c.Aceptar, c.Cancerlar})
        QObject::connect(button, &QPushButton::clicked, &window, changed);
    for (QRadioButton* option : {c.Option1, c.Option2, c.Option3, c.Option4, c.Option5, c.Option6})
        QObject::connect(option, &QRadioButton::toggled, &window, changed);
    QObject::connect(c.Check1, &QCheckBox::clicked, &window, changed);
    // "Igualar volumen", after its own handler has settled whether it is on.
    QObject::connect(s.levels->igualar, &QAction::triggered, &window, changed);
    for (QLineEdit* box : {c.Minutos, c.Segundo, c.Text1}) {
        QObject::connect(box, &QLineEdit::textEdited, &window, changed);
        window.onFocusOut(box, changed);
    }
    for (QRadioButton* option : {c.Option1, c.Option5, c.Option6})
        window.onFocusIn(option, changed);
    window.onKeyDown(c.Lista, [keeper](int, int) { keeper->listChanged(); });
    // The running order and the songs moved by hand, after the plan has laid them out.
    for (QAction* action : s.orderMenu->actions())
        QObject::connect(action, &QAction::triggered, &window, changed);
    QObject::connect(&window.grid(), &PlanGrid::songDragged, &window, changed);
    // The window's last state, also when it closes without a click (the desktop's close).
    QObject::connect(&window, &MainWindow::unloaded, &window, changed);
}

}  // namespace windows
