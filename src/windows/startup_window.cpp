#include "windows/startup_window.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "base/scrambled_texts.h"
#include "windows/centring.h"
#include "windows/picture_box.h"
#include "windows/twips.h"

namespace windows {

namespace {

constexpr int TickInterval = 500;
constexpr int LoadTick = 1;
constexpr int HandOverTick = 4;
constexpr int LabelsInLoadOrder[] = {3, 4, 5, 1, 2};

// The red notice keeps its 9.75 points; narrowed a little, so that it fits its box in a
// font wider than the one the form was drawn with.
constexpr int NoticeStretch = 85;

void place(QWidget& widget, int left, int top, int width, int height) {
    widget.setGeometry(twipsRect(left, top, width, height));
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setAccessibleName(caption.trimmed());
    return box;
}

QLabel* label(QWidget* parent, const char* name) {
    auto* text = new QLabel(parent);
    text->setObjectName(QString::fromUtf8(name));
    text->setTextFormat(Qt::PlainText);
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

PictureWidget* picture(QWidget* parent, const char* name, const QString& role,
                       const QString& image) {
    auto* box = new PictureWidget(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setAccessibleName(role);
    box->showPicture(image);
    return box;
}

}  // namespace

StartupWindow::StartupWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Inicio"));
    setWindowTitle(QString());
    setAccessibleName(QStringLiteral("Grabeta"));
    setFixedSize(twipsToPixels(5640), twipsToPixels(5850));
    // The program goes on with the main window once this one has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose);
    // The same narrow font as the main window's, so that every text fits its box.
    setStyleSheet(QStringLiteral(
        "QWidget { font-family: \"Liberation Sans\", \"DejaVu Sans Condensed\", sans-serif;"
        " font-size: 11px; }"
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0 2px; }"
        "QLabel#Label2 { color: rgb(255, 0, 0); font-size: 9.75pt;"
        " text-decoration: underline; }"));
    createControls();
    timer1_.setObjectName(QStringLiteral("Timer1"));
    timer1_.setInterval(TickInterval);
    connect(&timer1_, &QTimer::timeout, this, &StartupWindow::Timer1_Timer);
    Form_Load();
}

void StartupWindow::createControls() {
    place(*picture(this, "Picture1", QStringLiteral("Grabeta: del CD a la cinta"),
                   QStringLiteral("startup")),
          400, 45, 4860, 3660);

    QGroupBox* frame1 = frame(this, "Frame1", QStringLiteral(" Caracteristicas "));
    place(*frame1, 100, 3720, 5430, 1095);
    place(*picture(frame1, "Picture2", QStringLiteral("Grabeta"), QStringLiteral("banner")), 2735,
          240, 2670, 465);
    place(*(labels_[3] = label(frame1, "Label3")), 75, 240, 2775, 255);
    place(*(labels_[5] = label(frame1, "Label5")), 75, 480, 3015, 255);
    place(*(labels_[4] = label(frame1, "Label4")), 75, 720, 3735, 255);
    QLabel* notice = labels_[2] = label(frame1, "Label2");
    place(*notice, 3720, 720, 1635, 240);
    notice->setAlignment(Qt::AlignCenter);
    QFont noticeFont(QStringLiteral("Liberation Sans"));
    noticeFont.setStyleHint(QFont::SansSerif);
    noticeFont.setPointSizeF(9.75);
    noticeFont.setUnderline(true);
    noticeFont.setStretch(NoticeStretch);
    notice->setFont(noticeFont);

    QGroupBox* frame2 = frame(this, "Frame2", QStringLiteral("Atención "));
    place(*frame2, 100, 4800, 5430, 975);
    QLabel* warning = labels_[1] = label(frame2, "Label1");
    place(*warning, 120, 240, 5175, 615);
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void StartupWindow::Form_Load() {
    centreOnScreen(*this);
    for (const int number : LabelsInLoadOrder) {
        QLabel* text = labels_.at(static_cast<std::size_t>(number));
        const QString plain = forms::startupText(number);
        text->setText(plain);
        text->setAccessibleName(plain);
    }
    timer1_.start();
}

// Ticks never overlap: the main window's load runs to its end inside the first one.
void StartupWindow::Timer1_Timer() {
    ++Contador;
    if (Contador == LoadTick) emit loadMainWindow();
    if (Contador == HandOverTick) {
        close();
        emit showMainWindow();
    }
}

// Without a caption bar the window draws its own edge.
void StartupWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void StartupWindow::closeEvent(QCloseEvent* event) {
    timer1_.stop();
    QWidget::closeEvent(event);
}

}  // namespace windows
