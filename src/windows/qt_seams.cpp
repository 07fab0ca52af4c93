#include "windows/qt_seams.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

namespace windows {

int QtMessageBoxes::show(const QString& text, int style, const QString& title) {
    QMessageBox box(owner_);
    box.setWindowTitle(title);
    box.setText(text);
    switch (style) {
        case forms::style::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case forms::style::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        default:
            box.setIcon(QMessageBox::Information);
            break;
    }
    if (style == forms::style::YesNo) {
        QAbstractButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
        box.exec();
        return box.clickedButton() == yes ? forms::answer::Yes : forms::answer::No;
    }
    box.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    box.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return forms::answer::Ok;
}

double SystemTimeOfDay::now() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void EventYielder::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace windows
