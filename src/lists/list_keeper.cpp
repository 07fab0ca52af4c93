#include "lists/list_keeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "lists/list_capture.h"

namespace lists {

namespace {

const QString LastListName = QStringLiteral("ultima-lista.json");
const QString Filter = QStringLiteral("Listas de Grabeta (*.json);;Todos los archivos (*)");
const QString Error = QStringLiteral("Error");
const QString Notice = QStringLiteral("Aviso");
// Far above the longest list the program can make (999 songs, long titles), so reading
// stops early on a file that is something else.
constexpr qint64 LargestFile = 64LL * 1024 * 1024;

}  // namespace

QString writeWhole(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("no se puede crear la carpeta %1").arg(folder);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return file.errorString();
    }
    if (!file.commit()) return file.errorString();
    return {};
}

ReadOutcome readListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QStringLiteral("No se puede abrir esta lista: %1.").arg(file.errorString())};
    if (file.size() > LargestFile)
        return {std::nullopt,
                QStringLiteral("No se puede abrir esta lista: el archivo es demasiado grande "
                               "para ser una lista de Grabeta.")};
    return readList(file.readAll());
}

ListKeeper::ListKeeper(catalogue::Context context, ListRestore& restore,
                       forms::FileDialogs& dialogs, QString folder)
    : c_(context),
      restore_(restore),
      dialogs_(&dialogs),
      folder_(std::move(folder)),
      // The window as it starts is not worth writing over the last session's list.
      written_(writeList(captureList(context))) {}

QString ListKeeper::lastListPath() const {
    return QDir(folder_).filePath(LastListName);
}

void ListKeeper::listChanged() {
    const SavedList list = captureList(c_);
    if (!listFault(list).isEmpty()) return;
    const QByteArray bytes = writeList(list);
    if (bytes == written_) return;
    const QString why = writeWhole(lastListPath(), bytes);
    if (why.isEmpty()) {
        written_ = bytes;
        toldFailure_ = false;
        return;
    }
    // Said once until a write succeeds again: every click would otherwise say it.
    if (toldFailure_) return;
    toldFailure_ = true;
    tell(QStringLiteral("No se puede guardar la lista en %1: %2. Se volverá a intentar con "
                        "el próximo cambio.")
             .arg(QDir::toNativeSeparators(lastListPath()), why));
}

void ListKeeper::Recuperar_Click() {
    open(lastListPath(), QStringLiteral("No hay ninguna lista guardada todavía."));
}

void ListKeeper::Abrir_Click() {
    const QString path = dialogs_->openFile(QStringLiteral("Abrir lista"), namedFolder_, Filter);
    if (path.isEmpty()) return;
    namedFolder_ = QFileInfo(path).absolutePath();
    open(path, QStringLiteral("No existe el archivo %1.").arg(QDir::toNativeSeparators(path)));
}

void ListKeeper::GuardarComo_Click() {
    const SavedList list = captureList(c_);
    if (const QString fault = listFault(list); !fault.isEmpty()) return;
    const QString start = namedFolder_.isEmpty() ? QDir::homePath() : namedFolder_;
    QString path = dialogs_->saveFile(QStringLiteral("Guardar lista como"),
                                      QDir(start).filePath(QStringLiteral("lista.json")), Filter);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".json");
    namedFolder_ = QFileInfo(path).absolutePath();
    if (const QString why = writeWhole(path, writeList(list)); !why.isEmpty())
        tell(QStringLiteral("No se puede guardar la lista en %1: %2.")
                 .arg(QDir::toNativeSeparators(path), why));
}

void ListKeeper::open(const QString& path, const QString& missing) {
    if (const QString why = restore_.busy(); !why.isEmpty()) {
        tell(why);
        return;
    }
    if (!QFileInfo::exists(path)) {
        tell(missing);
        return;
    }
    const ReadOutcome outcome = readListFile(path);
    if (!outcome.list) {
        tell(outcome.refusal);
        return;
    }
    // Songs the user has gathered are not thrown away unasked; an empty window, or the
    // very list being opened, loses nothing.
    if (c_.state.NumCanciones > 0 && !(captureList(c_) == *outcome.list) &&
        c_.boxes.show(QStringLiteral("La lista actual se sustituirá por la que abres. "
                                     "¿Continuar?"),
                      forms::Style::YesNo, Notice) != forms::Answer::Yes)
        return;
    restore_.apply(*outcome.list);
    listChanged();
}

void ListKeeper::tell(const QString& text) {
    c_.boxes.show(text, forms::Style::Exclamation, Error);
}

}  // namespace lists
