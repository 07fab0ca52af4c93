#include "windows/title_lookup_ui.h"

#include <QEventLoop>
#include <QProgressDialog>

#include "titles/title_matches.h"
#include "windows/choice_dialog.h"

namespace windows {

namespace {

// An answer from the cache comes at once: the dialog would only flash.
constexpr int ProgressDelayMs = 300;

}  // namespace

int TitleChooser::choose(const QString& title, const QString& text, const QStringList& lines) {
    ChoiceDialog dialog(title, text, lines, QStringLiteral("&Elegir"), owner_);
    dialog.setWindowModality(owner_ ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}

std::optional<catalogue::DiscTitles> lookUpTitles(QWidget* owner, lookup::TitleLookup& lookup,
                                                  const titles::DiscIdentity& disc,
                                                  forms::Chooser& chooser,
                                                  forms::MessageBoxes& boxes) {
    const QString boxTitle = QString::fromUtf8(titles::ChooserTitle);
    std::optional<lookup::LookupResult> result;
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(
        &lookup, &lookup::TitleLookup::finished, &loop, [&](const lookup::LookupResult& r) {
            result = r;
            loop.quit();
        });
    if (!lookup.start(disc)) {
        QObject::disconnect(done);
        return std::nullopt;
    }
    QProgressDialog progress(QStringLiteral("Buscando los títulos del disco en MusicBrainz…"),
                             QStringLiteral("Cancelar"), 0, 0, owner);
    progress.setObjectName(QStringLiteral("BuscarTitulos"));
    // The whole line, with room about it: the dialog's own size hint cuts it to the edge.
    progress.setMinimumWidth(progress.fontMetrics().horizontalAdvance(progress.labelText()) + 80);
    progress.setWindowTitle(boxTitle);
    progress.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // Shown only once the answer has been awaited a moment (Qt's own timer).
    progress.setMinimumDuration(ProgressDelayMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);  // starts that timer (a busy bar never reaches its minimum otherwise)
    QObject::connect(&progress, &QProgressDialog::canceled, &lookup,
                     [&lookup] { lookup.cancel(); });
    if (!result) loop.exec();
    progress.reset();  // stops the timer that would show it during the choice
    progress.hide();
    QObject::disconnect(done);

    switch (result->failure) {
        case titles::Failure::None:
            break;
        case titles::Failure::Cancelled:
            return std::nullopt;
        case titles::Failure::NotFound:
            boxes.show(result->message, forms::Style::Information, boxTitle);
            return std::nullopt;
        default:
            boxes.show(result->message, forms::Style::Exclamation, boxTitle);
            return std::nullopt;
    }
    const titles::TitleChoice choice = titles::chooseTitles(result->releases, disc, chooser);
    if (choice.outcome == titles::TitleChoice::Outcome::NoMatch) {
        boxes.show(titles::failureText(titles::Failure::NotFound), forms::Style::Information,
                   boxTitle);
        return std::nullopt;
    }
    if (choice.outcome == titles::TitleChoice::Outcome::Cancelled) return std::nullopt;
    return choice.titles;
}

}  // namespace windows
