// Qt's own file chooser taking folders and files together: "Abrir" with a folder selected
// takes the folder, as it does files, instead of going into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "windows/place_chooser.h"
#include "windows/qt_seams.h"

namespace {

// Types names into the open chooser and presses "Abrir".
void answerWith(const QString& names) {
    QTimer::singleShot(0, [names] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(buttons, nullptr);
        name->setText(names);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        open->click();
        // A chooser that went into the folder instead is still open: close it.
        if (dialog->isVisible()) dialog->reject();
    });
}

TEST(PlaceChooser, TakesFoldersAndFilesTogether) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Álbum")));
    QFile list(dir.filePath(QStringLiteral("lista.m3u")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.close();
    windows::rememberDialogPath(dir.filePath(QStringLiteral("lista.m3u")));
    windows::QtPlaceChooser chooser(nullptr);
    const QString filter = QStringLiteral("Discos (*.cue *.m3u);;Todos los archivos (*)");

    answerWith(QStringLiteral("\"Álbum\" \"lista.m3u\""));
    EXPECT_EQ(chooser.choosePlaces(QStringLiteral("Añadir discos"), filter),
              QStringList({dir.filePath(QStringLiteral("Álbum")),
                           dir.filePath(QStringLiteral("lista.m3u"))}));

    answerWith(QStringLiteral("Álbum"));
    EXPECT_EQ(chooser.choosePlaces(QStringLiteral("Añadir discos"), filter),
              QStringList{dir.filePath(QStringLiteral("Álbum"))});

    answerWith(QStringLiteral("no-existe.cue"));
    EXPECT_TRUE(chooser.choosePlaces(QStringLiteral("Añadir discos"), filter).isEmpty());
}

}  // namespace
