#include "windows/qt_seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTime>
#include <QTranslator>

namespace windows {

forms::Answer QtMessageBoxes::show(const QString& text, forms::Style style, const QString& title) {
    QMessageBox box(owner_);
    box.setWindowTitle(title);
    box.setText(text);
    switch (style) {
        case forms::Style::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case forms::Style::Exclamation:
        case forms::Style::OkStop:
        case forms::Style::MeasureOrRecord:
            box.setIcon(QMessageBox::Warning);
            break;
        case forms::Style::Information:
        case forms::Style::YesNo:
            box.setIcon(QMessageBox::Information);
            break;
    }
    if (style == forms::Style::YesNo) {
        QAbstractButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
        return box.clickedButton() == yes ? forms::Answer::Yes : forms::Answer::No;
    }
    if (style == forms::Style::OkStop) {
        box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
        QAbstractButton* stop =
            box.addButton(QStringLiteral("&Detener la grabación"), QMessageBox::RejectRole);
        box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
        return box.clickedButton() == stop ? forms::Answer::Cancel : forms::Answer::Ok;
    }
    if (style == forms::Style::MeasureOrRecord) {
        QAbstractButton* measure =
            box.addButton(QStringLiteral("&Medir ahora"), QMessageBox::AcceptRole);
        QAbstractButton* unmatched =
            box.addButton(QStringLiteral("&Grabar sin igualar"), QMessageBox::DestructiveRole);
        box.setEscapeButton(box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
        box.setDefaultButton(static_cast<QPushButton*>(measure));
        box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
        if (box.clickedButton() == measure) return forms::Answer::Yes;
        return box.clickedButton() == unmatched ? forms::Answer::No : forms::Answer::Cancel;
    }
    box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return forms::Answer::Ok;
}

namespace {
// Dialogs run on the window's thread only; the folder is this run's, like the dialogs.
QString& lastDialogFolder() {
    static QString folder;
    return folder;
}
}  // namespace

QString dialogStartPath(const QString& suggested) {
    if (QDir::isAbsolutePath(suggested)) return suggested;
    // The last folder may have gone since; then the documents, then home.
    QString folder = QDir::homePath();
    for (const QString& candidate : {lastDialogFolder(), QStandardPaths::writableLocation(
                                                             QStandardPaths::DocumentsLocation)}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    return suggested.isEmpty() ? folder : QDir(folder).filePath(suggested);
}

void rememberDialogPath(const QString& chosen) {
    if (!chosen.isEmpty()) lastDialogFolder() = QFileInfo(chosen).absolutePath();
}

void installSpanishQt() {
    const QLocale system = QLocale::system();
    const QLocale spanish =
        system.language() == QLocale::Spanish ? system : QLocale(QLocale::Spanish, QLocale::Spain);
    QLocale::setDefault(spanish);
    auto* qt = new QTranslator(QCoreApplication::instance());
    // es_MX, then es: Qt ships one Spanish.
    if (qt->load(spanish, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
}

QString QtFileDialogs::openFile(const QString& title, const QString& folder,
                                const QString& filter) {
    QString chosen = QFileDialog::getOpenFileName(owner_, title, dialogStartPath(folder), filter);
    rememberDialogPath(chosen);
    return chosen;
}

QString QtFileDialogs::saveFile(const QString& title, const QString& suggested,
                                const QString& filter) {
    QString chosen =
        QFileDialog::getSaveFileName(owner_, title, dialogStartPath(suggested), filter);
    rememberDialogPath(chosen);
    return chosen;
}

double SystemTimeOfDay::now() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void EventYielder::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace windows
