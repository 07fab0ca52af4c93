// Qt's own dialogs speak the program's Spanish, and the file choosers start where the
// user keeps documents, or where the last one chose, never in the working folder.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "windows/qt_seams.h"

namespace {

QStringList texts(const QWidget& dialog) {
    QStringList all;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        all << button->text().remove(QLatin1Char('&'));
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        all << label->text().remove(QLatin1Char('&'));
    return all;
}

TEST(SpanishQt, FileAndPrintDialogsAreSpanish) {
    windows::installSpanishQt();
    QFileDialog save(nullptr, QStringLiteral("Guardar"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList saving = texts(save);
    for (const char* word : {"Guardar", "Cancelar", "Ver en:", "Nombre de fichero:"})
        EXPECT_TRUE(saving.contains(QString::fromUtf8(word)))
            << word << " in " << saving.join('|').toStdString();
    for (const char* english : {"Save", "Cancel", "Look in:", "File name:"})
        EXPECT_FALSE(saving.contains(QString::fromUtf8(english))) << english;

    QPrinter printer;
    QPrintDialog print(&printer);
    const QStringList printing = texts(print);
    EXPECT_TRUE(printing.contains(QStringLiteral("Imprimir"))) << printing.join('|').toStdString();
    EXPECT_FALSE(printing.contains(QStringLiteral("Print")));
    EXPECT_FALSE(printing.contains(QStringLiteral("Cancel")));
}

TEST(SpanishQt, ChoosersStartInTheDocumentsFolderThenInTheLastOneChosen) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    EXPECT_EQ(windows::dialogStartPath(QStringLiteral("caratula.pdf")),
              QDir(documents).filePath(QStringLiteral("caratula.pdf")));
    EXPECT_EQ(windows::dialogStartPath(QStringLiteral("/a/b.json")), QStringLiteral("/a/b.json"));
    QTemporaryDir chosen;
    windows::rememberDialogPath(chosen.filePath(QStringLiteral("lista.json")));
    EXPECT_EQ(windows::dialogStartPath(QStringLiteral("caratula.pdf")),
              chosen.filePath(QStringLiteral("caratula.pdf")));
    EXPECT_EQ(windows::dialogStartPath(QString()), chosen.path());
    // A folder that has gone since: the documents again.
    windows::rememberDialogPath(QStringLiteral("/no/existe/lista.json"));
    EXPECT_EQ(windows::dialogStartPath(QString()), documents);
}

}  // namespace
