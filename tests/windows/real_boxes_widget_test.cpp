// The real message box with a stop button and the real chooser, as the user answers them:
// their buttons in Spanish, each mapped to its answer.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "windows/choice_dialog.h"
#include "windows/qt_seams.h"

namespace {

// Runs action on the modal window once it is open, and saves a picture of it first.
void whenOpen(const QString& picture, std::function<void(QWidget&)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, picture, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        modal->grab().save(dir + QLatin1Char('/') + picture + QStringLiteral(".png"));
        action(*modal);
    });
    poll->start(10);
}

QStringList buttonTexts(QWidget& box) {
    QStringList texts;
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) texts << button->text();
    texts.sort();
    return texts;
}

QAbstractButton* buttonNamed(QWidget& box, const QString& text) {
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

TEST(RealBoxes, TheStopBoxAnswersOkOrCancel) {
    const struct {
        QString click;
        forms::Answer answer;
    } cases[] = {{QStringLiteral("Aceptar"), forms::Answer::Ok},
                 {QStringLiteral("&Detener la grabación"), forms::Answer::Cancel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        windows::QtMessageBoxes boxes;
        QStringList seen;
        whenOpen(QStringLiteral("box-stop"), [&](QWidget& box) {
            seen = buttonTexts(box);
            if (QAbstractButton* button = buttonNamed(box, c.click)) button->click();
        });
        EXPECT_EQ(boxes.show(QStringLiteral("El Cd Nº 2 («Días de radio») no está entre los "
                                            "discos de esta sesión: ninguna unidad lo puede "
                                            "tener.\n\nPara grabar esta lista entera, abre "
                                            "Grabeta con ese disco. Pulsa «Detener la "
                                            "grabación» para terminar aquí, o Aceptar para "
                                            "comprobar de nuevo."),
                             forms::Style::OkStop, QStringLiteral("Aviso")),
                  c.answer);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("&Detener la grabación"),
                                     QStringLiteral("Aceptar")}));
    }
}

TEST(RealBoxes, TheChooserGivesTheLineChosenOrNone) {
    const QStringList lines = {
        QStringLiteral("20/12/2026, 18:40: 7 canciones, 63 : 42"),
        QStringLiteral("20/12/2026, 18:12: 3 canciones, 27 : 35 (esta ventana)")};
    const struct {
        QString click;
        int row;
        int answer;
    } cases[] = {{QStringLiteral("&Recuperar"), 1, 1}, {QStringLiteral("Cancelar"), 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click.toStdString());
        windows::QtChooser chooser(nullptr);
        QStringList seen;
        whenOpen(QStringLiteral("chooser"), [&](QWidget& dialog) {
            seen = buttonTexts(dialog);
            dialog.findChild<QListWidget*>(QStringLiteral("Opciones"))->setCurrentRow(c.row);
            if (QAbstractButton* button = buttonNamed(dialog, c.click)) button->click();
        });
        EXPECT_EQ(chooser.choose(QStringLiteral("Recuperar la última lista"),
                                 QStringLiteral("Cada ventana de Grabeta guarda su propia última "
                                                "lista. ¿Cuál quieres recuperar?"),
                                 lines),
                  c.answer);
        EXPECT_EQ(seen, (QStringList{QStringLiteral("&Recuperar"), QStringLiteral("Cancelar")}));
    }
}

}  // namespace
