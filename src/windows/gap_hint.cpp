#include "windows/gap_hint.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>

#include "catalogue/time_values.h"
#include "windows/main_window.h"
#include "windows/twips.h"

namespace windows {

namespace {
// The least silence a music search finds reliably, as the decks' manuals give it.
constexpr double SearchSeconds = 4.0;
}  // namespace

QString gapHintText() {
    return QStringLiteral(
        "Las pletinas con búsqueda de canciones (AMS, APSS, MSS) necesitan 4 segundos o más "
        "entre canciones para encontrarlas.");
}

bool gapHintShown(bool parada, const QString& seconds) {
    if (!parada) return false;
    const double s = catalogue::readNumber(seconds);
    return s > 0.0 && s < SearchSeconds;
}

QLabel* wireGapHint(MainWindow& window) {
    const MainControls& c = window.controls();
    // In the frame's free room right of the seconds, as high as their box.
    auto* sign = new QLabel(c.Silencio);
    sign->setObjectName(QStringLiteral("AvisoParada"));
    sign->setGeometry(twipsRect(1605, 705, 180, 180));
    sign->setPixmap(sign->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(sign->size()));
    sign->setToolTip(gapHintText());
    sign->setAccessibleName(gapHintText());
    sign->hide();
    QLineEdit* seconds = c.Segundo;
    QRadioButton* parada = c.Option6;
    const auto update = [sign, seconds, parada] {
        sign->setVisible(gapHintShown(parada->isChecked(), seconds->text()));
    };
    QObject::connect(seconds, &QLineEdit::textChanged, sign, update);
    QObject::connect(parada, &QRadioButton::toggled, sign, update);
    return sign;
}

}  // namespace windows
