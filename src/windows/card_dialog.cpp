/*
 * Lets the user title the tape's card, look at it and send it to paper or to a PDF. The card's
 * content is taken from the state once, at construction; layout() then puts the typed title into a
 * copy, so preview, print and PDF are all laid out the same way. Choosing a file or setting up a
 * printer goes through two replaceable functions, and the writing itself is in saveTo and printTo.
 * The buttons close the dialog only after a successful write: giving up or failing leaves it open
 * with the title as typed.
 */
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
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "card/card_painter.h"
#include "windows/qt_seams.h"

namespace windows {

namespace {

// The preview at the card's true size on a common screen, a little larger than life.
constexpr int PreviewDotsPerInch = 130;

// A file name from the title: letters, digits and blanks kept, the rest made a blank.
QString suggestedName(const QString& title) {
    // Simplifying trims the ends and folds runs of blanks into one, so "Rock/Pop: 1" becomes "Rock
    // Pop 1.pdf"; a title made only of signs ends up empty and gets the fallback name.
    QString name;
    for (const QChar ch : title) name += ch.isLetterOrNumber() ? ch : QLatin1Char(' ');
    name = name.simplified();
    return (name.isEmpty() ? QStringLiteral("caratula") : name) + QStringLiteral(".pdf");
}

}  // namespace

// content_ is declared before title_ in the class, so it is already filled when the line edit
// reads its starting title from it.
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
    // A card of several pages is taller than a screen: the preview scrolls.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("VistaCaratulaPaginas"));
    scroll_->setWidget(picture_);
    // The label grows with the viewport, which keeps a small card centred; the minimum size that
    // refreshPreview gives it stops it from shrinking, so scroll bars appear instead.
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    layout->addWidget(scroll_, 1);
    layout->addWidget(buttons);

    (purpose == Purpose::Print ? print_ : save_)->setDefault(true);
    connect(title_, &QLineEdit::textChanged, this, &CardDialog::refreshPreview);
    connect(print_, &QPushButton::clicked, this, &CardDialog::printClicked);
    connect(save_, &QPushButton::clicked, this, &CardDialog::saveClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    chooseFile_ = [this](const QString& suggested) {
        QString chosen =
            QFileDialog::getSaveFileName(this, QStringLiteral("Guardar carátula en PDF"),
                                         dialogStartPath(suggested), QStringLiteral("PDF (*.pdf)"));
        rememberDialogPath(chosen);
        return chosen;
    };
    setUpPrinter_ = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Imprimir carátula"));
        return dialog.exec() == QDialog::Accepted;
    };
    // textChanged reports later edits only, so the first preview is drawn here, once the picture
    // and its scroll area exist.
    refreshPreview();
}

card::CardLayout CardDialog::layout() const {
    card::CardContent content = content_;
    content.title = title_->text();
    return card::layOutCard(content);
}

void CardDialog::refreshPreview() {
    const card::CardLayout laidOut = layout();
    preview_ = card::cardImage(laidOut, PreviewDotsPerInch);
    QPixmap pixmap = QPixmap::fromImage(preview_);
    // From here on sizes are in logical units: at a ratio of 2, an image 1000 pixels wide counts
    // as 500.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    picture_->setPixmap(pixmap);
    const QSize size = pixmap.deviceIndependentSize().toSize();
    picture_->setMinimumSize(size);
    // The first page whole, and the width of the pages, without scrolling.
    const int pages = std::max(1, laidOut.pages);
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frame = 2 * scroll_->frameWidth();
    // The picture's height is shared evenly among the pages: 1500 units for 3 pages ask for 500
    // plus the frame. Only with several pages is the vertical bar's width added, so that it does
    // not cover part of the card.
    scroll_->setMinimumSize(size.width() + frame + (pages > 1 ? bar : 0),
                            size.height() / pages + frame);
}

bool CardDialog::saveTo(const QString& fileName) {
    // An empty text means success; any other is the reason, shown to the user after the file's
    // name.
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
    // A refused setup prints nothing, and a failed print keeps the dialog open for another try.
    if (setUpPrinter_(printer) && printTo(printer)) accept();
}

void CardDialog::saveClicked() {
    QString fileName = chooseFile_(suggestedName(title_->text()));
    if (fileName.isEmpty()) return;
    // "cinta.PDF" stays as it is, while "cinta.v2" becomes "cinta.v2.pdf".
    if (!fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        fileName += QStringLiteral(".pdf");
    if (saveTo(fileName)) accept();
}

void CardDialog::tellFailure(const QString& text) {
    boxes_.show(text, forms::Style::Exclamation, QStringLiteral("Carátula"));
}

}  // namespace windows
