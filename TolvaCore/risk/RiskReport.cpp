/*
 * Condenses a report's factors into short user-visible text and names each risk level.
 */
#include "risk/RiskReport.h"

#include "foundation/Localization.h"
#include "foundation/Text.h"

namespace tolva {
namespace {

constexpr std::size_t topReasonCount = 3;

}  // namespace

std::string RiskReport::topReasons() const {
    std::vector<std::string> texts;
    // Relies on `factors` being sorted by points, highest first. Factors at or below zero are
    // skipped, so the result may hold fewer than three texts or be empty.
    for (const Factor& factor : factors) {
        if (texts.size() == topReasonCount) break;
        if (factor.points > 0) texts.push_back(factor.text);
    }
    return text::joined(texts, " \u00B7 ");
}

std::string RiskReport::headline(Level level, const std::vector<Factor>& factors) {
    const Factor* strongest = nullptr;
    // Scans the whole list, so the factors may come in any order; the strict comparison keeps the
    // first of equals.
    for (const Factor& factor : factors) {
        if (factor.points > 0 && (!strongest || factor.points > strongest->points)) strongest = &factor;
    }
    return strongest ? strongest->text : title(level);
}

std::string title(RiskReport::Level level) {
    switch (level) {
        case RiskReport::Level::low: return localized("Looks normal");
        case RiskReport::Level::elevated: return localized("Slightly unusual");
        case RiskReport::Level::high: return localized("Suspicious combination");
        case RiskReport::Level::critical: return localized("Very likely harmful");
    }
    return {};
}

}  // namespace tolva
