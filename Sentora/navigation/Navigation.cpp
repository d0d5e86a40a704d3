/*
 * Holds the current requests and announces their changes, so that those who ask and those who show
 * need not know each other. A setter stores the new value and then signals, and a listener reads
 * it back through the getters. Nothing here clears a request by itself.
 */
#include "navigation/Navigation.h"

#include "foundation/AssignIfChanged.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

// No text becomes a null QString, so QML can't tell it from an empty one.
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

// A repeated request for the same page carries a new id, so it counts as a change and is signalled
// again.
void Navigation::setPageRequest(std::optional<PageRequest> request) {
    if (assignIfChanged(pageRequest_, std::move(request))) Q_EMIT pageRequestChanged();
}

QString Navigation::helpHighlightText() const { return qText(helpHighlight_); }

void Navigation::setHelpHighlight(std::optional<std::string> highlight) {
    if (assignIfChanged(helpHighlight_, std::move(highlight))) Q_EMIT helpHighlightChanged();
}

void Navigation::investigate(std::string appKey, std::string remote) {
    auto asked = std::optional(std::pair(std::move(appKey), std::move(remote)));
    // Both parts are compared: the same app with another remote signals again, although
    // investigating stays true.
    if (asked == investigation_) return;
    investigation_ = std::move(asked);
    Q_EMIT investigationChanged();
}

void Navigation::investigate(const QString& appKey, const QString& remote) {
    // The std::string arguments pick the other overload, so this doesn't call itself.
    investigate(appKey.toStdString(), remote.toStdString());
}

void Navigation::closeInvestigation() {
    if (!investigation_) return;
    investigation_.reset();
    Q_EMIT investigationChanged();
}

}  // namespace sentora
