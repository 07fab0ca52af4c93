#include "windows/sides_ui.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <set>

#include "base/whole_file.h"
#include "catalogue/disc_titles.h"
#include "cdaudio/disc_changer.h"
#include "recording/recording_sequencer.h"
#include "recording/side_program.h"
#include "sides/changer_discs.h"
#include "windows/levels_ui.h"
#include "windows/main_window.h"
#include "windows/qt_seams.h"
#include "windows/subsystems.h"

namespace windows {

namespace {

QString boxTitle() {
    return QStringLiteral("Guardar las caras");
}

// The folder the sides went to last in this run: the dialog offers it again.
QString& lastSidesFolder() {
    static QString folder;
    return folder;
}

// The folder the chooser starts in: the one last chosen in this run, else the music
// folder, else the documents folder.
QString startFolder() {
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QFileInfo(music).isDir()) return music;
    return QFileInfo(dialogStartPath(QString())).absolutePath();
}

bool changerHasDrive(const cdaudio::DiscChanger& changer) {
    for (int i = 0; i < changer.count(); ++i) {
        if (changer.kind(i) == cdaudio::DiscChanger::Kind::Drive) return true;
    }
    return false;
}

}  // namespace

std::function<QString(QWidget*, const QString&)> SidesDialog::chooseFolder =
    [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Carpeta de las caras"),
                                                 start);
    };

SidesDialog::SidesDialog(const sides::ExportRequest& suggested, QWidget* parent)
    : QDialog(parent),
      folder_(new QLineEdit(QDir::toNativeSeparators(suggested.folder.isEmpty() ? lastSidesFolder()
                                                                                : suggested.folder),
                            this)),
      format_(new QComboBox(this)),
      title_(new QLineEdit(suggested.title, this)),
      save_(nullptr) {
    setWindowTitle(QStringLiteral("Guardar las caras como audio"));
    setObjectName(QStringLiteral("GuardarCaras"));
    folder_->setObjectName(QStringLiteral("Carpeta"));
    format_->setObjectName(QStringLiteral("Formato"));
    title_->setObjectName(QStringLiteral("Titulo"));
    format_->addItem(QStringLiteral("FLAC (sin pérdida, comprimido)"),
                     static_cast<int>(sides::Format::Flac));
    format_->addItem(QStringLiteral("WAV (sin pérdida, sin comprimir)"),
                     static_cast<int>(sides::Format::Wav));
    format_->setCurrentIndex(suggested.format == sides::Format::Wav ? 1 : 0);

    auto* explanation = new QLabel(
        QStringLiteral("Se guarda un archivo por cara, con lo mismo que la grabación manda a "
                       "la pletina (las canciones, las paradas entre ellas y el volumen "
                       "igualado si está activado), y a su lado una hoja .cue con las "
                       "canciones."),
        this);
    explanation->setWordWrap(true);

    auto* pick = new QPushButton(QStringLiteral("&Elegir…"), this);
    pick->setObjectName(QStringLiteral("ElegirCarpeta"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(pick);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Carpeta:"), folderRow);
    form->addRow(QStringLiteral("&Formato:"), format_);
    form->addRow(QStringLiteral("&Título:"), title_);
    qobject_cast<QLabel*>(form->labelForField(folderRow))->setBuddy(folder_);

    auto* buttons = new QDialogButtonBox(this);
    save_ = buttons->addButton(QStringLiteral("&Guardar"), QDialogButtonBox::AcceptRole);
    save_->setObjectName(QStringLiteral("Guardar"));
    save_->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    connect(pick, &QPushButton::clicked, this, &SidesDialog::pickFolder);
    connect(folder_, &QLineEdit::textChanged, this, &SidesDialog::updateButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButton();
}

sides::ExportRequest SidesDialog::request() const {
    return {QDir::fromNativeSeparators(folder_->text().trimmed()), title_->text().trimmed(),
            static_cast<sides::Format>(format_->currentData().toInt())};
}

void SidesDialog::pickFolder() {
    const QString start = folder_->text().trimmed().isEmpty() ? startFolder() : folder_->text();
    const QString chosen = chooseFolder(this, start);
    if (chosen.isEmpty()) return;
    folder_->setText(QDir::toNativeSeparators(chosen));
}

void SidesDialog::updateButton() {
    save_->setEnabled(!folder_->text().trimmed().isEmpty());
}

std::function<std::optional<sides::ExportRequest>(MainWindow&, const sides::ExportRequest&)>
    askSidesRequest =
        [](MainWindow& window,
           const sides::ExportRequest& suggested) -> std::optional<sides::ExportRequest> {
    SidesDialog dialog(suggested, &window);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.request();
};

sides::ExportOutcome saveSides(MainWindow& window, Subsystems& subsystems,
                               const sides::ExportRequest& request) {
    catalogue::ProgramState& state = window.state();
    forms::MessageBoxes& boxes = window.context().boxes;
    // The discs as the level analysis reaches them: the device's changer.
    cdaudio::DiscChanger* reachable =
        subsystems.levels && subsystems.levels->changer ? subsystems.levels->changer() : nullptr;
    if (reachable == nullptr) {
        sides::ExportOutcome none{sides::ExportOutcome::End::Failed,
                                  QStringLiteral("esta unidad no deja leer los discos"),
                                  {}};
        boxes.show(sides::outcomeMessage(none, request), forms::Style::Exclamation, boxTitle());
        return none;
    }
    cdaudio::DiscChanger& changer = *reachable;
    // A folder typed that is not there yet is made, as a user who names it expects.
    if (!QFileInfo::exists(request.folder)) {
        if (const QString why = files::makeFolder(request.folder); !why.isEmpty()) {
            sides::ExportOutcome none{sides::ExportOutcome::End::Failed,
                                      QStringLiteral("no se puede crear la carpeta «%1»: %2")
                                          .arg(QDir::toNativeSeparators(request.folder), why),
                                      {}};
            boxes.show(sides::outcomeMessage(none, request), forms::Style::Exclamation, boxTitle());
            return none;
        }
    }

    // The gains the recording would play with, from the same hook.
    const recording::Sequencer::Gains& gains = subsystems.sequencer->gains();
    if (gains.ready && !gains.ready()) return {sides::ExportOutcome::End::Cancelled, {}, {}};
    const recording::SideProgram program = recording::sideProgram(state, gains.of);
    // An export of the same title into the same folder would replace the files of the one
    // before without a word.
    if (const QStringList there = sides::filesInTheWay(program, request); !there.isEmpty()) {
        const QString text =
            QStringLiteral("En la carpeta ya hay %1:\n\n%2\n\n¿Los reemplazas?")
                .arg(there.size() == 1 ? QStringLiteral("un archivo con ese nombre")
                                       : QStringLiteral("archivos con esos nombres"),
                     there.join(QLatin1Char('\n')));
        if (boxes.show(text, forms::Style::YesNo, boxTitle()) != forms::Answer::Yes)
            return {sides::ExportOutcome::End::Cancelled, {}, {}};
    }

    QProgressDialog progress(QStringLiteral("Guardando las caras…"), QStringLiteral("Cancelar"), 0,
                             1000, &window);
    progress.setWindowTitle(boxTitle());
    progress.setObjectName(QStringLiteral("GuardandoCaras"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumWidth(360);
    progress.setValue(0);
    progress.show();
    QCoreApplication::processEvents();

    // One drive holds one disc at a time: each disc the export needs is asked for with
    // the recording's own prompt, once; loose discs are there already.
    std::set<int> askedFor;
    std::function<bool(int)> askFor;
    if (changerHasDrive(changer)) {
        askFor = [&](int cd) {
            if (askedFor.contains(cd)) return false;
            askedFor.insert(cd);
            boxes.show(recording::discPromptText(cd, catalogue::discAlbum(state, cd)),
                       forms::Style::Information, recording::discPromptTitle());
            return true;
        };
    }
    // Stopped by the system while it writes, what was written goes, and one line says so.
    const files::InterruptGuard interrupted(
        QStringLiteral("grabeta: la exportación se ha interrumpido: no se ha guardado ninguna "
                       "cara y los archivos que había en la carpeta siguen como estaban."),
        QStringLiteral("grabeta: la exportación se ha interrumpido cuando las caras ya estaban "
                       "guardadas."));
    sides::ExportOutcome outcome =
        sides::exportSidesOnWorker(program, request, sides::changerDiscs(state, changer, askFor),
                                   [&progress](std::int64_t done, std::int64_t total) {
                                       if (total > 0)
                                           progress.setValue(static_cast<int>(done * 1000 / total));
                                       return !progress.wasCanceled();
                                   });
    progress.close();
    if (outcome.end == sides::ExportOutcome::End::Written) {
        rememberDialogPath(request.folder + QLatin1String("/"));
        lastSidesFolder() = request.folder;
    }
    boxes.show(sides::outcomeMessage(outcome, request),
               outcome.end == sides::ExportOutcome::End::Failed ? forms::Style::Exclamation
                                                                : forms::Style::Information,
               boxTitle());
    return outcome;
}

}  // namespace windows
