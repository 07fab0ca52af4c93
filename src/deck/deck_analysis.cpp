#include "deck/deck_analysis.h"

namespace deck {

std::optional<Found> locate(std::span<const float>, int) {
    return std::nullopt;
}

std::variant<Figures, QString> analyse(std::span<const float>, int,
                                       const std::function<void(double)>&) {
    return QStringLiteral("La grabación no contiene la señal de prueba.");
}

QStringList readings(const Figures&) {
    return {};
}
QString describe(const Figures&) {
    return {};
}
QByteArray toJson(const Figures&) {
    return "{}";
}

}  // namespace deck
