/*
 * Shows a list of lines and gives back the row picked, counted from zero. The choose button and a
 * double click both end in QDialog::accept; QtChooser turns every other ending into -1, so its
 * caller needs to tell only a row from -1.
 */
#include "windows/choice_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace windows {

ChoiceDialog::ChoiceDialog(const QString& title, const QString& text, const QStringList& lines,
                           const QString& chooseCaption, QWidget* parent)
    : QDialog(parent), lines_(new QListWidget(this)) {
    setObjectName(QStringLiteral("Eleccion"));
    setWindowTitle(title);
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    lines_->setObjectName(QStringLiteral("Opciones"));
    lines_->addItems(lines);
    // With a row current from the start, accepting at once gives 0; an empty list has no row to
    // select, and chosen() then gives -1.
    lines_->setCurrentRow(0);
    // Every line whole, without a scroll bar for a handful of them.
    lines_->setMinimumWidth(lines_->sizeHintForColumn(0) + 4 * lines_->frameWidth() + 24);
    // Three lines ask for three row heights; twenty ask for eight and scroll.
    lines_->setMinimumHeight(std::min(static_cast<int>(lines.size()), 8) *
                                 lines_->sizeHintForRow(0) +
                             2 * lines_->frameWidth() + 4);
    label->setBuddy(lines_);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* choose = buttons->addButton(chooseCaption, QDialogButtonBox::AcceptRole);
    choose->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lines_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(lines_, 1);
    layout->addWidget(buttons);
}

int ChoiceDialog::chosen() const {
    return lines_->currentRow();
}

int QtChooser::choose(const QString& title, const QString& text, const QStringList& lines) {
    ChoiceDialog dialog(title, text, lines, QStringLiteral("&Recuperar"), owner_);
    // owner_ is a QPointer and reads as null once the window is destroyed; the dialog then has no
    // parent and blocks the whole application instead.
    dialog.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}

}  // namespace windows
