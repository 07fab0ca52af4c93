#include "windows/titles_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <set>
#include <utility>

#include "catalogue/plan_inputs.h"
#include "catalogue/song_list.h"
#include "catalogue/time_values.h"
#include "cdaudio/cd_audio_device.h"
#include "levels/level_analysis.h"
#include "lists/list_format.h"
#include "titles/lookup_setting.h"
#include "titles/title_matches.h"
#include "windows/choice_dialog.h"
#include "windows/main_window.h"
#include "windows/plan_grid.h"

namespace windows {

namespace {

constexpr int PistaColumn = 0;
constexpr int TitleColumn = 1;
constexpr int PerformerColumn = 2;

const QString BoxTitle = QStringLiteral("Aviso");

QString cut(const QString& text) {
    return text.left(lists::MaxTitleLength);
}

QString dialogTitle(int cd) {
    return QStringLiteral("Títulos del Cd Nº %1").arg(catalogue::plainNumber(cd));
}

// The rows a release's tracks go to: the disc's audio tracks in order, or every row
// when the disc's table is not known or has another number of tracks than the table.
std::vector<int> audioRows(const std::vector<cdaudio::TrackInfo>& toc, int rows) {
    std::vector<int> result;
    if (static_cast<int>(toc.size()) == rows) {
        for (int r = 0; r < rows; ++r) {
            if (toc[static_cast<std::size_t>(r)].audio) result.push_back(r);
        }
        return result;
    }
    for (int r = 0; r < rows; ++r) result.push_back(r);
    return result;
}

// "Álbum — Intérprete (1994, GB, CD; 12 pistas)"
QString releaseLine(const catalogue::TitlesCandidate& release) {
    QString line =
        release.titles.album.isEmpty() ? QStringLiteral("(sin título)") : release.titles.album;
    if (!release.titles.performer.isEmpty())
        line += QStringLiteral(" — ") + release.titles.performer;
    const auto tracks = static_cast<std::int64_t>(release.titles.tracks.size());
    QString count = catalogue::plainNumber(tracks) +
                    (tracks == 1 ? QStringLiteral(" pista") : QStringLiteral(" pistas"));
    return line + QStringLiteral(" (") +
           (release.details.isEmpty() ? count : release.details + QStringLiteral("; ") + count) +
           QLatin1Char(')');
}

LineChooser realChooser(QWidget* owner) {
    return [owner](const QString& title, const QString& text, const QStringList& lines) {
        ChoiceDialog dialog(title, text, lines, QStringLiteral("&Elegir"), owner);
        dialog.setWindowModality(Qt::WindowModal);
        return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
    };
}

}  // namespace

TitlesDialog::TitlesDialog(int cd, const catalogue::DiscTitles& shown, forms::MessageBoxes& boxes,
                           LineChooser choose, QWidget* parent)
    : QDialog(parent),
      cd_(cd),
      boxes_(boxes),
      choose_(choose ? std::move(choose) : realChooser(this)),
      album_(new QLineEdit(shown.album, this)),
      performer_(new QLineEdit(shown.performer, this)),
      table_(new QTableWidget(static_cast<int>(shown.tracks.size()), 3, this)),
      search_(new QPushButton(QStringLiteral("Buscar en MusicBrainz"), this)),
      accept_(new QPushButton(QStringLiteral("Aceptar"), this)),
      cancel_(new QPushButton(QStringLiteral("Cancelar"), this)),
      whenAdded_(new QCheckBox(QString::fromUtf8(titles::LookUpWhenAddedCaption), this)) {
    setObjectName(QStringLiteral("TitulosDisco"));
    setWindowTitle(dialogTitle(cd));
    album_->setObjectName(QStringLiteral("Album"));
    performer_->setObjectName(QStringLiteral("Interprete"));
    for (QLineEdit* edit : {album_, performer_}) edit->setMaxLength(lists::MaxTitleLength);
    table_->setObjectName(QStringLiteral("Pistas"));
    search_->setObjectName(QStringLiteral("BuscarMusicBrainz"));
    accept_->setObjectName(QStringLiteral("Aceptar"));
    cancel_->setObjectName(QStringLiteral("Cancelar"));
    whenAdded_->setObjectName(QStringLiteral("BuscarAlAnadir"));
    whenAdded_->setToolTip(
        QStringLiteral("Al añadir un disco que no trae títulos, Grabeta los busca en MusicBrainz "
                       "sin preguntar. Vale para todos los discos y se recuerda."));

    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Pista"), QStringLiteral("Título"), QStringLiteral("Intérprete")});
    table_->verticalHeader()->hide();
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->setAccessibleName(QStringLiteral("Pistas"));
    for (int r = 0; r < table_->rowCount(); ++r) {
        auto* number = new QTableWidgetItem(catalogue::twoDigits(r + 1));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        table_->setItem(r, PistaColumn, number);
        const catalogue::TrackTitles& track = shown.tracks[static_cast<std::size_t>(r)];
        setCell(r, TitleColumn, track.title);
        setCell(r, PerformerColumn, track.performer);
    }
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(PistaColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(PerformerColumn, QHeaderView::Stretch);
    if (table_->rowCount() > 0) table_->setCurrentCell(0, TitleColumn);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Álbum:"), album_);
    form->addRow(QStringLiteral("Intérprete:"), performer_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(accept_, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
    accept_->setDefault(true);
    search_->setAutoDefault(false);
    // The style's own hint leaves the caption's last letter on the frame.
    search_->setMinimumWidth(search_->sizeHint().width() +
                             search_->fontMetrics().horizontalAdvance(QStringLiteral("MM")));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(search_, &QPushButton::clicked, this, &TitlesDialog::search);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(table_, 1);
    layout->addWidget(whenAdded_);
    // The look-up apart from the dialog's own answers, at the left.
    auto* row = new QHBoxLayout;
    row->addWidget(search_);
    row->addStretch(1);
    row->addWidget(buttons);
    layout->addLayout(row);
    resize(620, 460);
    setLookup({}, {});
    connect(whenAdded_, &QCheckBox::clicked, this, [this](bool on) {
        if (settingPath_.isEmpty()) return;
        const QString why = titles::rememberLookUpWhenAdded(settingPath_, on);
        if (why.isEmpty()) return;
        whenAdded_->setChecked(!on);
        boxes_.show(QStringLiteral("No se ha podido recordar la opción: %1").arg(why),
                    forms::Style::Exclamation, BoxTitle);
    });
}

void TitlesDialog::setLookUpSetting(const QString& path) {
    settingPath_ = path;
    whenAdded_->setChecked(!path.isEmpty() && titles::lookUpWhenAdded(path));
    whenAdded_->setEnabled(!path.isEmpty() && static_cast<bool>(lookup_));
}

void TitlesDialog::setLookup(catalogue::TitlesLookup lookup,
                             std::function<std::vector<cdaudio::TrackInfo>(int)> tocOf) {
    lookup_ = std::move(lookup);
    tocOf_ = std::move(tocOf);
    search_->setEnabled(static_cast<bool>(lookup_));
    whenAdded_->setEnabled(!settingPath_.isEmpty() && static_cast<bool>(lookup_));
    search_->setToolTip(lookup_ ? QStringLiteral("Busca los títulos de este disco en MusicBrainz; "
                                                 "no se cambia nada hasta que lo aceptes")
                                : QStringLiteral("Esta versión de Grabeta no busca títulos en "
                                                 "MusicBrainz"));
}

void TitlesDialog::commitEdits() {
    // Leaving the current cell commits its editor; the cell is current again after.
    const QModelIndex at = table_->currentIndex();
    table_->setCurrentIndex(QModelIndex());
    table_->setCurrentIndex(at);
}

void TitlesDialog::done(int result) {
    if (result == QDialog::Accepted) commitEdits();
    QDialog::done(result);
}

QString TitlesDialog::cell(int row, int col) const {
    const QTableWidgetItem* item = table_->item(row, col);
    return item ? item->text() : QString();
}

void TitlesDialog::setCell(int row, int col, const QString& text) {
    if (QTableWidgetItem* item = table_->item(row, col)) {
        item->setText(text);
        return;
    }
    table_->setItem(row, col, new QTableWidgetItem(text));
}

catalogue::DiscTitles TitlesDialog::titles() const {
    catalogue::DiscTitles typed;
    typed.album = cut(album_->text());
    typed.performer = cut(performer_->text());
    for (int r = 0; r < table_->rowCount(); ++r)
        typed.tracks.push_back({cut(cell(r, TitleColumn)), cut(cell(r, PerformerColumn))});
    return catalogue::tidiedTitles(std::move(typed));
}

void TitlesDialog::search() {
    if (!lookup_) return;
    commitEdits();
    const std::vector<cdaudio::TrackInfo> toc =
        tocOf_ ? tocOf_(cd_) : std::vector<cdaudio::TrackInfo>{};
    if (toc.empty()) {
        boxes_.show(QStringLiteral("Para buscar sus títulos, el Cd Nº %1 tiene que estar en la "
                                   "unidad.")
                        .arg(catalogue::plainNumber(cd_)),
                    forms::Style::Exclamation, BoxTitle);
        return;
    }
    const catalogue::TitlesAnswer answer = lookup_(cd_, toc);
    if (answer.cancelled) return;
    if (!answer.failure.isEmpty()) {
        boxes_.show(answer.failure, forms::Style::Exclamation, BoxTitle);
        return;
    }
    if (answer.releases.empty()) {
        boxes_.show(QStringLiteral("MusicBrainz no conoce este disco"), forms::Style::Information,
                    BoxTitle);
        return;
    }
    int chosen = 0;
    if (answer.releases.size() > 1) {
        QStringList lines;
        for (const catalogue::TitlesCandidate& release : answer.releases)
            lines << releaseLine(release);
        chosen = choose_(QStringLiteral("Buscar en MusicBrainz"),
                         QStringLiteral("MusicBrainz conoce %1 ediciones de este disco. Elige la "
                                        "tuya:")
                             .arg(answer.releases.size()),
                         lines);
        if (chosen < 0 || chosen >= static_cast<int>(answer.releases.size())) return;
    }
    takeTitles(answer.releases[static_cast<std::size_t>(chosen)].titles, toc);
}

bool TitlesDialog::takeTitles(const catalogue::DiscTitles& found,
                              const std::vector<cdaudio::TrackInfo>& toc) {
    struct Change {
        QLineEdit* edit = nullptr;  // a field, or else a cell
        int row = 0;
        int col = 0;
        QString text;
    };
    std::vector<Change> changes;
    bool replaces = false;
    auto consider = [&](const QString& now, const QString& found, Change change) {
        const QString text = found.simplified();
        if (text.isEmpty() || text == now) return;
        replaces = replaces || !now.trimmed().isEmpty();
        change.text = text;
        changes.push_back(change);
    };
    consider(album_->text(), found.album, {album_, 0, 0, {}});
    consider(performer_->text(), found.performer, {performer_, 0, 0, {}});
    const std::vector<int> rows = audioRows(toc, table_->rowCount());
    for (std::size_t k = 0; k < found.tracks.size() && k < rows.size(); ++k) {
        const int r = rows[k];
        consider(cell(r, TitleColumn), found.tracks[k].title, {nullptr, r, TitleColumn, {}});
        consider(cell(r, PerformerColumn), found.tracks[k].performer,
                 {nullptr, r, PerformerColumn, {}});
    }
    if (replaces &&
        boxes_.show(QStringLiteral("Los títulos de MusicBrainz sustituirán a los que ya hay en "
                                   "la tabla. ¿Continuar?"),
                    forms::Style::YesNo, BoxTitle) != forms::Answer::Yes)
        return false;
    for (const Change& c : changes) {
        if (c.edit != nullptr)
            c.edit->setText(cut(c.text));
        else
            setCell(c.row, c.col, cut(c.text));
    }
    return true;
}

namespace {

// The disc's track count as its lines show it ("de 12"), at least as many as its songs'
// highest track and its typed titles.
int trackCount(MainWindow& window, int cd) {
    const catalogue::ProgramState& s = window.state();
    const forms::ListBox& list = *window.form().Lista;
    int tracks = static_cast<int>(s.typedTitles(cd).tracks.size());
    for (int i = 1; i <= s.NumCanciones; ++i) {
        const catalogue::Cancion& song = s.Canciones(i);
        if (song.NumCd != cd) continue;
        tracks = std::max(tracks, static_cast<int>(song.Pista));
        if (i <= list.listCount()) {
            if (const auto facts = catalogue::lineFacts(list.line(i - 1)))
                tracks = std::max(tracks, facts->tracks);
        }
    }
    return tracks;
}

// The table of contents of a CD number's disc where it can be read now: found in the
// device's changer as the level analysis finds it.
std::vector<cdaudio::TrackInfo> changerToc(MainWindow& window, int cd) {
    auto* audio = dynamic_cast<cdaudio::CdAudioDevice*>(&window.context().cd);
    if (audio == nullptr) return {};
    const levels::AnalysisPlan plan = levels::planAnalysis(window.state(), audio->changer());
    for (const levels::SongJob& job : plan.jobs) {
        if (job.disc != nullptr && window.state().Canciones(job.song).NumCd == cd)
            return job.disc->tableOfContents();
    }
    return {};
}

// The tips of the plan's cells, where a plan is shown: side A in column 1, side B in 2.
void rewriteGridTips(MainWindow& window) {
    const catalogue::ProgramState& s = window.state();
    if (window.grid().isHidden() || !catalogue::planCurrent(window.context())) return;
    forms::Grid& grid = *window.form().Enseña;
    for (int k = 1; k <= s.NumCanciones; ++k) {
        const bool sideA = k <= s.NumCaraA;
        grid.setRow(sideA ? k : k - s.NumCaraA);
        grid.setCol(sideA ? 1 : 2);
        grid.setTip(catalogue::songTip(s, s.Canciones(s.Orden(k))));
    }
}

// The titles become the CD's typed ones; its lines' tips and the plan's show them.
void takeTyped(MainWindow& window, int cd, catalogue::DiscTitles titles) {
    catalogue::ProgramState& s = window.state();
    s.typedTitles(cd) = std::move(titles);
    forms::ListBox& list = *window.form().Lista;
    for (int i = 1; i <= s.NumCanciones && i <= list.listCount(); ++i) {
        if (s.Canciones(i).NumCd == cd)
            list.setLineTip(i - 1, catalogue::songTip(s, s.Canciones(i)));
    }
    rewriteGridTips(window);
}

QString settingPath(const TitlesUi& ui) {
    return ui.settingPath.isEmpty() ? titles::lookUpSettingPath() : ui.settingPath;
}

}  // namespace

int titlesCd(MainWindow& window, TitlesUi& ui) {
    const catalogue::ProgramState& s = window.state();
    const int line = window.form().Lista->listIndex();
    if (line >= 0 && line < s.NumCanciones) return s.Canciones(line + 1).NumCd;
    std::set<int> cds;
    for (int i = 1; i <= s.NumCanciones; ++i) cds.insert(s.Canciones(i).NumCd);
    if (cds.size() == 1) return *cds.begin();
    if (cds.empty()) return 0;
    QStringList lines;
    for (const int cd : cds) {
        const QString album = catalogue::discAlbum(s, cd);
        lines << QStringLiteral("Cd Nº %1").arg(catalogue::plainNumber(cd)) +
                     (album.isEmpty() ? QString() : QStringLiteral(" — ") + album);
    }
    const LineChooser choose = ui.choose ? ui.choose : realChooser(&window);
    const int chosen = choose(QStringLiteral("Títulos del disco"),
                              QStringLiteral("¿De qué Cd son los títulos?"), lines);
    if (chosen < 0 || chosen >= static_cast<int>(cds.size())) return 0;
    return *std::next(cds.begin(), chosen);
}

bool editTitles(MainWindow& window, TitlesUi& ui, int cd) {
    catalogue::ProgramState& s = window.state();
    if (cd < 1 || cd > s.NumCds) return false;
    TitlesDialog dialog(cd, catalogue::shownTitles(s, cd, trackCount(window, cd)),
                        window.context().boxes, ui.choose, &window);
    auto tocOf = ui.tocOf ? ui.tocOf : [&window](int n) { return changerToc(window, n); };
    dialog.setLookup(ui.lookup, tocOf);
    // Modal to the main window only: the drive window stays at hand to put the disc in.
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setLookUpSetting(settingPath(ui));
    if (dialog.exec() != QDialog::Accepted) return false;
    takeTyped(window, cd, dialog.titles());
    return true;
}

bool discWithoutTitles(const catalogue::ProgramState& s, int cd) {
    for (const catalogue::TrackTitles& track : s.typedTitles(cd).tracks) {
        if (!track.title.trimmed().isEmpty()) return false;
    }
    for (int i = 1; i <= s.NumCanciones; ++i) {
        const catalogue::Cancion& song = s.Canciones(i);
        if (song.NumCd == cd && !song.title.trimmed().isEmpty()) return false;
    }
    return true;
}

bool lookUpAdded(MainWindow& window, TitlesUi& ui, int cd) {
    catalogue::ProgramState& s = window.state();
    if (!ui.lookup || cd < 1 || cd > s.NumCds) return false;
    const QString setting = settingPath(ui);
    if (setting.isEmpty() || !titles::lookUpWhenAdded(setting) || !discWithoutTitles(s, cd))
        return false;
    const std::vector<cdaudio::TrackInfo> toc = ui.tocOf ? ui.tocOf(cd) : changerToc(window, cd);
    if (toc.empty()) return false;
    const catalogue::TitlesAnswer answer = ui.lookup(cd, toc);
    forms::MessageBoxes& boxes = window.context().boxes;
    if (answer.cancelled) return false;
    if (!answer.failure.isEmpty()) {
        boxes.show(answer.failure, forms::Style::Exclamation, BoxTitle);
        return false;
    }
    if (answer.releases.empty()) {
        boxes.show(QStringLiteral("MusicBrainz no conoce este disco"), forms::Style::Information,
                   BoxTitle);
        return false;
    }
    int chosen = 0;
    if (answer.releases.size() > 1) {
        QStringList lines;
        for (const catalogue::TitlesCandidate& release : answer.releases)
            lines << releaseLine(release);
        const LineChooser choose = ui.choose ? ui.choose : realChooser(&window);
        chosen = choose(QStringLiteral("Buscar en MusicBrainz"),
                        QStringLiteral("MusicBrainz conoce %1 ediciones de este disco. Elige la "
                                       "tuya:")
                            .arg(answer.releases.size()),
                        lines);
        if (chosen < 0 || chosen >= static_cast<int>(answer.releases.size())) return false;
    }
    // The release's tracks onto the disc's audio tracks, over what is typed now.
    const catalogue::DiscTitles& found = answer.releases[static_cast<std::size_t>(chosen)].titles;
    const catalogue::DiscTitles typed = s.typedTitles(cd);
    catalogue::DiscTitles taken = typed;
    const int tracks = std::max(trackCount(window, cd), static_cast<int>(toc.size()));
    taken.tracks.resize(static_cast<std::size_t>(tracks));
    auto take = [](QString& field, const QString& text) {
        if (!text.simplified().isEmpty()) field = cut(text.simplified());
    };
    take(taken.album, found.album);
    take(taken.performer, found.performer);
    const std::vector<int> rows = audioRows(toc, tracks);
    for (std::size_t k = 0; k < found.tracks.size() && k < rows.size(); ++k) {
        catalogue::TrackTitles& track = taken.tracks[static_cast<std::size_t>(rows[k])];
        take(track.title, found.tracks[k].title);
        take(track.performer, found.tracks[k].performer);
    }
    taken = catalogue::tidiedTitles(std::move(taken));
    if (titles::replacesTyped(typed, taken) &&
        boxes.show(QStringLiteral("Los títulos de MusicBrainz sustituirán a los que ya hay en "
                                  "la tabla. ¿Continuar?"),
                   forms::Style::YesNo, BoxTitle) != forms::Answer::Yes)
        return false;
    takeTyped(window, cd, std::move(taken));
    return true;
}

void wireTitles(MainWindow& window, TitlesUi& ui, QMenu& listMenu,
                const std::function<void()>& written) {
    auto* action = new QAction(QStringLiteral("Títulos del disco…"), &window);
    action->setObjectName(QStringLiteral("TitulosDelDisco"));
    action->setToolTip(
        QStringLiteral("Escribe el álbum, los títulos y los intérpretes del Cd de "
                       "la canción elegida"));
    ui.action = action;
    listMenu.addSeparator();
    listMenu.addAction(action);
    const MainControls& c = window.controls();
    // Not while a calculation, a recording or a trim holds the list.
    QObject::connect(&listMenu, &QMenu::aboutToShow, action, [&window, action, &c] {
        action->setEnabled(c.Añadir->isEnabled() && window.state().NumCanciones > 0);
    });
    QObject::connect(action, &QAction::triggered, &window, [&window, &ui, &c, written] {
        if (!c.Añadir->isEnabled() || window.state().NumCanciones == 0) return;
        if (editTitles(window, ui, titlesCd(window, ui)) && written) written();
    });

    // A disc added by "Añadir": its CD number is the one the click handed out. The
    // look-up waits until every handler of the click has run (the list written first).
    auto before = std::make_shared<int>(-1);
    QObject::connect(c.Añadir, &QPushButton::pressed, &window,
                     [&window, before] { *before = window.state().NumCds; });
    QObject::connect(c.Añadir, &QPushButton::clicked, &window, [&window, &ui, &c, before, written] {
        const catalogue::ProgramState& s = window.state();
        const int was = std::exchange(*before, -1);
        if (was < 0 || s.NumCds != was + 1) return;
        const int cd = s.NumCds;
        const std::int32_t disc = s.DuracionCd(cd);
        QTimer::singleShot(0, &window, [&window, &ui, &c, cd, disc, written] {
            const catalogue::ProgramState& now = window.state();
            // Still the same disc under that number, and the window idle.
            if (!c.Añadir->isEnabled() || cd > now.NumCds || now.DuracionCd(cd) != disc) return;
            if (lookUpAdded(window, ui, cd) && written) written();
        });
    });
}

}  // namespace windows
