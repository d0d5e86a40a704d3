#include "navigation/Navigation.h"

#include "foundation/AssignIfChanged.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

QString qText(const std::optional<std::string>& text) { return text ? QString::fromStdString(*text) : QString(); }

}  // namespace

QString Navigation::alertText() const { return qText(alert_); }

void Navigation::setAlert(std::optional<std::string> alert) {
    if (assignIfChanged(alert_, std::move(alert))) Q_EMIT alertChanged();
}

void Navigation::setHelpRequest(std::optional<HelpRequest> request) {
    if (assignIfChanged(helpRequest_, std::move(request))) Q_EMIT helpRequestChanged();
}

QString Navigation::helpAnchorText() const {
    return helpRequest_ ? QString::fromStdString(helpRequest_->anchor) : QString();
}

void Navigation::setPageRequest(std::optional<PageRequest> request) {
    if (assignIfChanged(pageRequest_, std::move(request))) Q_EMIT pageRequestChanged();
}

QString Navigation::helpHighlightText() const { return qText(helpHighlight_); }

void Navigation::setHelpHighlight(std::optional<std::string> highlight) {
    if (assignIfChanged(helpHighlight_, std::move(highlight))) Q_EMIT helpHighlightChanged();
}

}  // namespace sentora
