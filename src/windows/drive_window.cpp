#include "windows/drive_window.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "backends/sound_input.h"
#include "backends/sound_output.h"
#include "base/seams.h"
#include "cdaudio/disc_changer.h"
#include "windows/place_chooser.h"
#include "windows/qt_seams.h"
#include "windows/window_placement.h"

namespace windows {

namespace {

// What the disc gives as songs: its audio tracks and their length. Its data tracks are
// only counted.
struct DiscSummary {
    int audioTracks = 0;
    int dataTracks = 0;
    std::int64_t sectors = 0;
};

DiscSummary summarize(cdaudio::DiscSource& disc) {
    DiscSummary summary;
    for (const cdaudio::TrackInfo& track : disc.tableOfContents()) {
        if (!track.audio) {
            ++summary.dataTracks;
            continue;
        }
        ++summary.audioTracks;
        summary.sectors += track.sectorCount;
    }
    return summary;
}

QString tracksText(const DiscSummary& summary) {
    QString audio = QString::number(summary.audioTracks);
    if (summary.dataTracks == 0) return audio;
    return summary.dataTracks == 1
               ? QStringLiteral("%1 + 1 pista de datos").arg(audio)
               : QStringLiteral("%1 + %2 pistas de datos").arg(audio).arg(summary.dataTracks);
}

// The album beside the source's own name, where the disc names one the name does not
// already say (a folder of files is named after its album tag).
QString discName(const cdaudio::DiscSource& disc) {
    QString name = disc.name();
    const QString album = disc.texts().album;
    if (album.isEmpty() || album == name) return name;
    return QStringLiteral("%1 (%2)").arg(album, name);
}

QString durationText(std::int64_t sectors) {
    const std::int64_t seconds = sectors / cdaudio::SectorsPerSecond;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// What the chooser offers: every kind of disc the changer opens, folders always.
const char* const DiscFilter =
    "Discos (*.cue *.m3u *.m3u8 *.flac *.wav *.wave *.aif *.aiff *.aifc *.ogg *.oga *.opus "
    "*.mp3 *.toc *.nrg *.FLAC *.WAV *.MP3 *.CUE);;Todos los archivos (*)";

QPushButton* makeButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    return button;
}

}  // namespace

DriveWindow::DriveWindow(cdaudio::DiscChanger& changer)
    : QWidget(nullptr, Qt::Window),
      changer_(changer),
      ownChooser_(std::make_unique<QtPlaceChooser>(this)),
      ownBoxes_(std::make_unique<QtMessageBoxes>()),
      chooser_(ownChooser_.get()),
      boxes_(ownBoxes_.get()) {
    static_cast<QtMessageBoxes*>(ownBoxes_.get())->setOwner(this);
    setObjectName(QStringLiteral("UnidadCd"));
    setWindowTitle(QStringLiteral("Unidad de CD"));
    setAccessibleName(windowTitle());

    auto* caption = new QLabel(QStringLiteral("En la unidad:"), this);
    caption->setObjectName(QStringLiteral("EnLaUnidadTitulo"));
    caption->setAccessibleName(caption->text());
    inDrive_ = new QLabel(this);
    inDrive_->setObjectName(QStringLiteral("EnLaUnidad"));
    inDrive_->setAccessibleDescription(QStringLiteral("Disco en la unidad"));

    discs_ = new QTreeWidget(this);
    discs_->setObjectName(QStringLiteral("Discos"));
    discs_->setAccessibleName(QStringLiteral("Discos del cambiador"));
    discs_->setRootIsDecorated(false);
    discs_->setSelectionMode(QAbstractItemView::SingleSelection);
    discs_->setHeaderLabels(
        {QStringLiteral("Disco"), QStringLiteral("Pistas"), QStringLiteral("Duración")});
    discs_->header()->setStretchLastSection(false);
    discs_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    discs_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    discs_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

    add_ = makeButton(QStringLiteral("&Añadir discos…"), QStringLiteral("AñadirDiscos"), this);
    add_->setToolTip(QStringLiteral(
        "Carpetas de archivos de sonido (una carpeta con una carpeta por álbum añade un disco "
        "por álbum), hojas CUE, listas de reproducción, archivos de sonido e imágenes de disco; "
        "varios a la vez."));
    remove_ = makeButton(QStringLiteral("&Quitar"), QStringLiteral("Quitar"), this);
    remove_->setToolTip(
        QStringLiteral("Quita de la lista el disco elegido, si ninguna canción "
                       "es suya."));
    insert_ = makeButton(QStringLiteral("&Introducir"), QStringLiteral("Introducir"), this);
    takeOut_ = makeButton(QStringLiteral("&Sacar"), QStringLiteral("Sacar"), this);

    auto* drive = new QHBoxLayout;
    drive->addWidget(caption);
    drive->addWidget(inDrive_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(insert_);
    buttons->addWidget(takeOut_);

    outputCaption_ = new QLabel(QStringLiteral("Sa&lida de sonido:"), this);
    outputCaption_->setObjectName(QStringLiteral("SalidaDeSonidoTitulo"));
    outputCaption_->setAccessibleName(QStringLiteral("Salida de sonido:"));
    output_ = new QComboBox(this);
    output_->setObjectName(QStringLiteral("SalidaDeSonido"));
    output_->setAccessibleName(QStringLiteral("Salida de sonido"));
    // As wide as its longest description, up to a bound: a longer one is cut, and the
    // list that opens and the tooltip show it whole.
    output_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    output_->setMaximumWidth(
        output_->fontMetrics().horizontalAdvance(QString(60, QLatin1Char('n'))));
    outputCaption_->setBuddy(output_);
    outputCaption_->hide();
    output_->hide();
    auto* sound = new QHBoxLayout;
    sound->addWidget(outputCaption_);
    sound->addWidget(output_, 1);

    inputCaption_ = new QLabel(QStringLiteral("&Entrada de sonido:"), this);
    inputCaption_->setObjectName(QStringLiteral("EntradaDeSonidoTitulo"));
    inputCaption_->setAccessibleName(QStringLiteral("Entrada de sonido:"));
    input_ = new QComboBox(this);
    input_->setObjectName(QStringLiteral("EntradaDeSonido"));
    input_->setAccessibleName(QStringLiteral("Entrada de sonido"));
    input_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    input_->setMaximumWidth(output_->maximumWidth());
    inputCaption_->setBuddy(input_);
    inputCaption_->hide();
    input_->hide();
    // Below the output, the two captions as wide as each other.
    const int captions =
        std::max(outputCaption_->sizeHint().width(), inputCaption_->sizeHint().width());
    outputCaption_->setMinimumWidth(captions);
    inputCaption_->setMinimumWidth(captions);
    auto* choices = new QHBoxLayout;
    choices->addWidget(inputCaption_);
    choices->addWidget(input_, 1);
    outputRate_ = new QLabel(this);
    outputRate_->setObjectName(QStringLiteral("FrecuenciaDeSalida"));
    outputRate_->setAccessibleName(QStringLiteral("Frecuencia de la salida de sonido"));
    outputRate_->setToolTip(QStringLiteral(
        "La frecuencia a la que funciona la salida de sonido: a 44 100 Hz la cinta recibe el "
        "sonido del CD tal cual."));
    outputRate_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(drive);
    layout->addWidget(discs_, 1);
    layout->addLayout(buttons);
    layout->addLayout(sound);
    layout->addWidget(outputRate_, 0, Qt::AlignRight);
    layout->addLayout(choices);

    connect(add_, &QPushButton::clicked, this, &DriveWindow::addDiscs);
    connect(remove_, &QPushButton::clicked, this, &DriveWindow::removeSelected);
    connect(&changer_, &cdaudio::DiscChanger::discsChanged, this, &DriveWindow::fillList);
    connect(insert_, &QPushButton::clicked, this, &DriveWindow::insertSelected);
    connect(takeOut_, &QPushButton::clicked, this, &DriveWindow::takeOut);
    connect(discs_, &QTreeWidget::itemSelectionChanged, this, &DriveWindow::refresh);
    connect(discs_, &QTreeWidget::itemDoubleClicked, this, &DriveWindow::insertSelected);
    connect(&changer_, &cdaudio::DiscChanger::changed, this, &DriveWindow::fillList);
    connect(output_, &QComboBox::activated, this, [this] {
        output_->setToolTip(output_->currentText());
        emit outputChosen(chosenOutput(), output_->currentData(Qt::UserRole + 1).toString());
    });

    connect(input_, &QComboBox::activated, this, [this] {
        input_->setToolTip(input_->currentText());
        emit inputChosen(chosenInput(), input_->currentData(Qt::UserRole + 1).toString());
    });

    fillList();
    resize(sizeHint());
}

DriveWindow::~DriveWindow() = default;

void DriveWindow::setInUse(std::function<bool(std::int32_t fingerprint)> inUse) {
    inUse_ = std::move(inUse);
    refresh();
}

void DriveWindow::offerAdding() {
    raise();
    activateWindow();
    add_->setFocus(Qt::OtherFocusReason);
}

// Songs may have come or gone while the user was in the main window.
void DriveWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) refresh();
    QWidget::changeEvent(event);
}

void DriveWindow::addDiscs() {
    const QStringList places =
        chooser_->choosePlaces(QStringLiteral("Añadir discos"), QString::fromUtf8(DiscFilter));
    if (places.isEmpty()) return;
    const cdaudio::AddedDiscs added = changer_.addPaths(places);
    // The first disc named is the one chosen: the user goes on with it.
    if (!added.discs.empty() && added.discs.front() < discs_->topLevelItemCount())
        discs_->setCurrentItem(discs_->topLevelItem(added.discs.front()));
    if (added.refusals.isEmpty()) return;
    const QString text = added.refusals.size() == 1
                             ? added.refusals.first()
                             : QStringLiteral("No se han podido añadir estos discos:\n\n%1")
                                   .arg(added.refusals.join(QStringLiteral("\n\n")));
    boxes_->show(text, forms::Style::Exclamation, QStringLiteral("Aviso"));
}

bool DriveWindow::removable(int index) const {
    if (index < 0 || index >= changer_.count()) return false;
    if (changer_.kind(index) != cdaudio::DiscChanger::Kind::LooseDisc) return false;
    return !inUse_ || !inUse_(changer_.fingerprint(index));
}

void DriveWindow::removeSelected() {
    const int selected = selectedIndex();
    // The list may have changed since the button was last set.
    if (!removable(selected)) {
        refresh();
        return;
    }
    changer_.remove(selected);
}

void DriveWindow::showBeside(const QWidget& main) {
    // Before it is first shown the window has no frame yet; the main window's frame is
    // what the window manager will give it.
    const QSize frame = main.frameGeometry().size() - main.geometry().size();
    const QSize outer = size() + frame;
    const QScreen* screen = main.screen();
    if (screen) move(placeBeside(screen->availableGeometry(), main.frameGeometry(), outer));
    show();
}

void DriveWindow::setOutputs(const QList<cdaudio::SoundOutput>& outputs,
                             const cdaudio::SoundOutput& chosen) {
    output_->clear();
    // The first entry follows the system's default wherever it goes; the others stay on
    // their card.
    const QString defaultName =
        outputs.isEmpty() ? QStringLiteral("Predeterminada")
                          : QStringLiteral("Predeterminada (%1)").arg(outputs.first().description);
    output_->addItem(defaultName, QByteArray());
    for (const cdaudio::SoundOutput& output : outputs) {
        output_->addItem(output.description, output.id);
        output_->setItemData(output_->count() - 1, output.description, Qt::UserRole + 1);
    }
    int index = chosen.id.isEmpty() ? 0 : output_->findData(chosen.id);
    // A card that is not plugged in stays chosen: the sound goes back to it once it is.
    if (index < 0) {
        const QString name =
            chosen.description.isEmpty() ? QString::fromUtf8(chosen.id) : chosen.description;
        output_->addItem(QStringLiteral("%1 (desconectada)").arg(name), chosen.id);
        output_->setItemData(output_->count() - 1, name, Qt::UserRole + 1);
        index = output_->count() - 1;
    }
    output_->setCurrentIndex(index);
    output_->setToolTip(output_->currentText());
    outputCaption_->show();
    output_->show();
    layout()->activate();
    resize(sizeHint().expandedTo(size()));
}

QByteArray DriveWindow::chosenOutput() const {
    return output_->currentData().toByteArray();
}

void DriveWindow::setOutputLocked(bool locked) {
    output_->setEnabled(!locked);
    outputCaption_->setEnabled(!locked);
    output_->setToolTip(locked ? QStringLiteral("Mientras se graba, la cinta sigue en la misma "
                                                "salida de sonido hasta el final.")
                               : output_->currentText());
}

void DriveWindow::setInputs(const QList<cdaudio::SoundInput>& inputs,
                            const cdaudio::SoundInput& chosen) {
    input_->clear();
    input_->addItem(inputs.isEmpty()
                        ? QStringLiteral("Predeterminada")
                        : QStringLiteral("Predeterminada (%1)").arg(inputs.first().description),
                    QByteArray());
    for (const cdaudio::SoundInput& input : inputs) {
        input_->addItem(input.description, input.id);
        input_->setItemData(input_->count() - 1, input.description, Qt::UserRole + 1);
    }
    int index = chosen.id.isEmpty() ? 0 : input_->findData(chosen.id);
    if (index < 0) {
        const QString name =
            chosen.description.isEmpty() ? QString::fromUtf8(chosen.id) : chosen.description;
        input_->addItem(QStringLiteral("%1 (desconectada)").arg(name), chosen.id);
        input_->setItemData(input_->count() - 1, name, Qt::UserRole + 1);
        index = input_->count() - 1;
    }
    input_->setCurrentIndex(index);
    if (input_->isEnabled()) input_->setToolTip(input_->currentText());
    inputCaption_->show();
    input_->show();
    layout()->activate();
    resize(sizeHint().expandedTo(size()));
}

void DriveWindow::setOutputRate(const QString& text) {
    if (text == outputRate_->text() && outputRate_->isVisible() == !text.isEmpty()) return;
    outputRate_->setText(text);
    outputRate_->setVisible(!text.isEmpty());
    layout()->activate();
    resize(sizeHint().expandedTo(size()));
}

QByteArray DriveWindow::chosenInput() const {
    return input_->currentData().toByteArray();
}

void DriveWindow::setInputLocked(bool locked) {
    input_->setEnabled(!locked);
    inputCaption_->setEnabled(!locked);
    input_->setToolTip(locked ? QStringLiteral("Mientras se graba no se cambia la entrada de "
                                               "sonido.")
                              : input_->currentText());
}

QString DriveWindow::outputRate() const {
    return outputRate_->isVisible() ? outputRate_->text() : QString();
}

void DriveWindow::fillList() {
    const int selected = selectedIndex();
    discs_->clear();
    for (int i = 0; i < changer_.count(); ++i) {
        const DiscSummary summary = summarize(changer_.disc(i));
        auto* item = new QTreeWidgetItem(discs_, {discName(changer_.disc(i)), tracksText(summary),
                                                  durationText(summary.sectors)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        QFont font = item->font(0);
        font.setBold(i == changer_.inDrive());
        for (int column = 0; column < 3; ++column) item->setFont(column, font);
    }
    fitListHeight();
    fitListWidth();
    // Room for the discs added since, where the screen has it; never smaller.
    if (layout() != nullptr) {
        layout()->activate();
        resize(sizeHint().expandedTo(size()));
    }
    const int keep = selected >= 0 ? selected : changer_.inDrive();
    if (keep >= 0 && keep < discs_->topLevelItemCount()) {
        discs_->setCurrentItem(discs_->topLevelItem(keep));
    }
    refresh();
}

// The list is as tall as its discs, up to a few, so the window takes no more of the
// screen than it shows; more discs scroll.
void DriveWindow::fitListHeight() {
    constexpr int MostLinesShown = 6;
    const int lines = std::clamp(discs_->topLevelItemCount(), 1, MostLinesShown);
    const int line = discs_->topLevelItemCount() > 0 ? discs_->sizeHintForRow(0)
                                                     : discs_->fontMetrics().height() + 4;
    discs_->setMaximumHeight(discs_->header()->sizeHint().height() + lines * line +
                             2 * discs_->frameWidth());
}

// Wide enough for every disc's name and track count (in the bold of the disc in the
// drive), up to half a screen's worth.
void DriveWindow::fitListWidth() {
    constexpr int Widest = 640;
    constexpr int Columns = 3;
    constexpr int CellMargin = 16;
    QFont bold = discs_->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int width = 2 * discs_->frameWidth() + discs_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int column = 0; column < Columns; ++column) {
        int widest = discs_->header()->sectionSizeHint(column);
        for (int i = 0; i < discs_->topLevelItemCount(); ++i) {
            widest =
                std::max(widest, metrics.horizontalAdvance(discs_->topLevelItem(i)->text(column)) +
                                     CellMargin);
        }
        width += widest;
    }
    discs_->setMinimumWidth(std::min(width, Widest));
}

void DriveWindow::refresh() {
    const int current = changer_.inDrive();
    // Heard as the disc's name; the description says what the name is.
    inDrive_->setText(current < 0 ? QStringLiteral("ninguno") : changer_.disc(current).name());
    inDrive_->setAccessibleName(inDrive_->text());
    const int selected = selectedIndex();
    remove_->setEnabled(removable(selected));
    remove_->setToolTip(
        selected >= 0 && !remove_->isEnabled() &&
                changer_.kind(selected) == cdaudio::DiscChanger::Kind::LooseDisc
            ? QStringLiteral("Hay canciones de este disco en la lista: bórralas antes de "
                             "quitarlo.")
            : QStringLiteral("Quita de la lista el disco elegido, si ninguna canción es suya."));
    insert_->setEnabled(selected >= 0 && selected != current);
    takeOut_->setEnabled(current >= 0);
}

void DriveWindow::insertSelected() {
    changer_.insert(selectedIndex());
}

void DriveWindow::takeOut() {
    changer_.eject();
}

int DriveWindow::selectedIndex() const {
    const QList<QTreeWidgetItem*> items = discs_->selectedItems();
    return items.isEmpty() ? -1 : discs_->indexOfTopLevelItem(items.first());
}

}  // namespace windows
