/*
 * Picks the risk findings whose report carries the clipboard factor and turns them into rows, a
 * colour and a help text for QML. Signals from the intel, connection and clipboard services lead
 * to refresh(), as does showing the chip; it stores the flagged findings in flagged_. The getters
 * compute from that list on each read, and flaggedChanged tells QML to read them again. Without an
 * intel service refresh() does nothing, so the services can be set in any order.
 */
#include "guards/ClipboardArmor.h"

#include <algorithm>

#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "guards/GuardColors.h"
#include "intel/IntelService.h"
#include "places/ClipboardWatch.h"

namespace sentora {

namespace ClipboardArmor {

std::vector<Finding> flagged(std::span<const Finding> findings) {
    std::vector<Finding> kept;
    for (const auto& finding : findings) {
        const auto& factors = finding.report.factors;
        // One matching factor is enough, so a finding is copied once even if its report holds
        // several.
        if (std::ranges::any_of(factors, [](const auto& factor) { return factor.id == factorID; })) {
            kept.push_back(finding);
        }
    }
    return kept;
}

std::string help(std::size_t flaggedCount, bool canWatch) {
    // Tested before the count: with no change signal, a count of zero must not read as nothing to
    // flag.
    if (!canWatch)
        return tolva::localized("This desktop doesn't say when the clipboard changes, so Clipboard Armor can't watch");
    if (flaggedCount == 0) return tolva::localized("Clipboard Armor is watching — nothing to flag");
    return tolva::localizedFormat("%lld connection(s) landed within seconds of a clipboard change",
                                  {static_cast<long long>(flaggedCount)});
}

std::string destination(const HostSummary& host) { return host.destination(); }

}  // namespace ClipboardArmor

IntelService* ClipboardArmorState::intel() const { return intel_; }
ConnectionStore* ClipboardArmorState::connections() const { return connections_; }
ClipboardWatch* ClipboardArmorState::clipboard() const { return clipboard_; }

void ClipboardArmorState::setIntel(IntelService* intel) {
    // The first service given stays for as long as it lives, so its signal is connected once and
    // never has to be disconnected.
    if (intel_ || !intel) return;
    intel_ = intel;
    connect(intel, &IntelService::judgementsChanged, this, &ClipboardArmorState::refresh);
    Q_EMIT servicesChanged();
    refresh();
}

void ClipboardArmorState::setConnections(ConnectionStore* connections) {
    if (connections_ || !connections) return;
    connections_ = connections;
    // A new destination is what the armour looks for: the findings follow the host table.
    connect(connections, &ConnectionStore::hostsChanged, this, &ClipboardArmorState::refresh);
    Q_EMIT servicesChanged();
    refresh();
}

void ClipboardArmorState::setClipboard(ClipboardWatch* clipboard) {
    if (clipboard_ || !clipboard) return;
    clipboard_ = clipboard;
    connect(clipboard, &ClipboardWatch::lastChangeAtChanged, this, &ClipboardArmorState::refresh);
    Q_EMIT servicesChanged();
    Q_EMIT flaggedChanged();  // whether it can watch at all
}

void ClipboardArmorState::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    Q_EMIT shownChanged();
    // On hiding, this returns early and the old findings stay; on showing, it replaces them at
    // once.
    refresh();
}

bool ClipboardArmorState::canWatch() const { return clipboard_ && clipboard_->canWatch(); }

QString ClipboardArmorState::help() const {
    return QString::fromStdString(ClipboardArmor::help(flagged_.size(), canWatch()));
}

QColor ClipboardArmorState::color() const {
    if (!canWatch()) return GuardColors::muted();
    return flagged_.empty() ? GuardColors::green() : GuardColors::amber();
}

QVariantList ClipboardArmorState::rows() const {
    QVariantList rows;
    for (const auto& finding : flagged_) {
        // The key joins app and remote with a line break, so one app's connections to two remotes
        // get separate keys.
        rows.push_back(QVariantMap{
            {"key", QString::fromStdString(finding.host.key.appKey.str() + "\n" + finding.host.key.remote)},
            {"app", QString::fromStdString(finding.host.app->displayName())},
            {"destination", QString::fromStdString(ClipboardArmor::destination(finding.host))},
            {"reasons", QString::fromStdString(finding.report.topReasons())},
        });
    }
    return rows;
}

void ClipboardArmorState::refresh() {
    if (!shown_ || !intel_) return;
    auto fresh = ClipboardArmor::flagged(intel_->findings(ClipboardArmor::findingLimit));
    // Several signals can bring the same findings; without this test each would make QML rebuild
    // its rows.
    if (fresh == flagged_) return;
    flagged_ = std::move(fresh);
    Q_EMIT flaggedChanged();
}

}  // namespace sentora
