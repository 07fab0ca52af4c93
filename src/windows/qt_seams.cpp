#include "windows/qt_seams.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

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
    box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return forms::Answer::Ok;
}

QString QtFileDialogs::openFile(const QString& title, const QString& folder,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(owner_, title, folder, filter);
}

QString QtFileDialogs::saveFile(const QString& title, const QString& suggested,
                                const QString& filter) {
    return QFileDialog::getSaveFileName(owner_, title, suggested, filter);
}

double SystemTimeOfDay::now() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void EventYielder::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace windows
