#include "windows/card_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "card/card_painter.h"

namespace windows {

namespace {

// The preview at the card's true size on a common screen, a little larger than life.
constexpr int PreviewDotsPerInch = 130;

// A file name from the title: letters, digits and blanks kept, the rest made a blank.
QString suggestedName(const QString& title) {
    QString name;
    for (const QChar ch : title) name += ch.isLetterOrNumber() ? ch : QLatin1Char(' ');
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("caratula") : name) + QStringLiteral(".pdf");
}

}  // namespace

CardDialog::CardDialog(const catalogue::ProgramState& state, Purpose purpose,
                       forms::MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent),
      content_(card::cardContent(state, card::defaultCardTitle(state))),
      boxes_(boxes),
      title_(new QLineEdit(content_.title, this)),
      picture_(new QLabel(this)),
      print_(new QPushButton(QStringLiteral("&Imprimir…"), this)),
      save_(new QPushButton(QStringLiteral("&Guardar PDF…"), this)) {
    setObjectName(QStringLiteral("Caratula"));
    setWindowTitle(QStringLiteral("Carátula de la cinta"));
    title_->setObjectName(QStringLiteral("TituloCaratula"));
    picture_->setObjectName(QStringLiteral("VistaCaratula"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Título:"), title_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(print_, QDialogButtonBox::ActionRole);
    buttons->addButton(save_, QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Close)->setText(QStringLiteral("&Cerrar"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(picture_, 1);
    layout->addWidget(buttons);

    (purpose == Purpose::Print ? print_ : save_)->setDefault(true);
    connect(title_, &QLineEdit::textChanged, this, &CardDialog::refreshPreview);
    connect(print_, &QPushButton::clicked, this, &CardDialog::printClicked);
    connect(save_, &QPushButton::clicked, this, &CardDialog::saveClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    chooseFile_ = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Guardar carátula en PDF"),
                                            suggested, QStringLiteral("PDF (*.pdf)"));
    };
    setUpPrinter_ = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Imprimir carátula"));
        return dialog.exec() == QDialog::Accepted;
    };
    refreshPreview();
}

card::CardLayout CardDialog::layout() const {
    card::CardContent content = content_;
    content.title = title_->text();
    return card::layOutCard(content);
}

void CardDialog::refreshPreview() {
    preview_ = card::cardImage(layout(), PreviewDotsPerInch);
    QPixmap pixmap = QPixmap::fromImage(preview_);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    picture_->setPixmap(pixmap);
    picture_->setMinimumSize(pixmap.deviceIndependentSize().toSize());
}

bool CardDialog::saveTo(const QString& fileName) {
    const QString why = card::writeCardPdf(layout(), fileName);
    if (why.isEmpty()) return true;
    tellFailure(QStringLiteral("No se ha podido guardar la carátula en %1: %2.")
                    .arg(QDir::toNativeSeparators(fileName), why));
    return false;
}

bool CardDialog::printTo(QPrinter& printer) {
    if (card::printCard(layout(), printer)) return true;
    tellFailure(QStringLiteral("No se ha podido imprimir la carátula."));
    return false;
}

void CardDialog::printClicked() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (setUpPrinter_(printer) && printTo(printer)) accept();
}

void CardDialog::saveClicked() {
    QString fileName = chooseFile_(suggestedName(title_->text()));
    if (fileName.isEmpty()) return;
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (saveTo(fileName)) accept();
}

void CardDialog::tellFailure(const QString& text) {
    boxes_.show(text, forms::Style::Exclamation, QStringLiteral("Carátula"));
}

}  // namespace windows
