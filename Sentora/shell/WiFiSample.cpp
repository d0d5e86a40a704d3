/*
 * Puts a fixed Wi-Fi scene into the model. The fill step reads a variant string, edits the stored
 * rules where the variant asks for it, then hands one set of values to the still places service,
 * which keeps them and signals the change.
 */
#include "shell/WiFiSample.h"

#include "rules/RuleStore.h"
#include "shell/AppModel.h"

namespace sentora {
namespace {

using Kind = tolva::WiFiWarning::Kind;
using Level = tolva::WiFiSecurityLevel;

const std::string cafe = "Caf\u00E9 Lumi\u00E8re";

tolva::WiFiWarning warning(Kind kind, Level current, std::optional<Level> previous) {
    return {.ssid = cafe,
            .bssid = "a0:b1:c2:d3:e4:f5",
            .kind = kind,
            .currentSecurity = current,
            .previousSecurity = previous};
}

}  // namespace

void StillProfileManager::trustCurrentNetwork() {
    if (!warning_) return;
    warning_.reset();
    Q_EMIT wifiWarningChanged();
}

// Stores all three values before the first signal, so a slot that reads any getter sees the new
// scene whole. The signals go out even when nothing differs.
void StillProfileManager::show(bool seen, std::optional<std::string> ssid, std::optional<tolva::WiFiWarning> warning) {
    seen_ = seen;
    ssid_ = std::move(ssid);
    warning_ = std::move(warning);
    Q_EMIT locationAuthorizedChanged();
    Q_EMIT currentSSIDChanged();
    Q_EMIT wifiWarningChanged();
}

namespace WiFiSample {

void fill(AppModel& model, std::string_view variant) {
    // With another places service nothing happens at all: the return comes before any settings are
    // edited.
    auto* still = dynamic_cast<StillProfileManager*>(&model.profiles());
    if (!still) return;
    // The text after the last dot: "places.off" gives "off". Without a dot rfind gives npos, which
    // plus one wraps to 0, so the whole variant is the state.
    const auto state = variant.substr(variant.rfind('.') + 1);
    if (variant.starts_with("places")) {
        model.rules().editAppSettings([](AppSettings& settings) {
            settings.profiles = {
                ProfileConfig{.name = "Home", .ssids = {"Home Wi-Fi", "Bob's, upstairs"}, .securityLevel = {}},
                ProfileConfig{
                    .name = "Office", .ssids = {"Office-5G"}, .securityLevel = tolva::SecurityLevel::paranoid},
            };
        });
        model.rules().editFilterSettings([](tolva::FilterSettings& settings) { settings.activeProfile = "Home"; });
    }
    // No return here: the network is still shown below, without a warning.
    if (state == "off") {
        model.rules().editAppSettings([](AppSettings& settings) { settings.wifiSecurityCheckEnabled = false; });
    }
    if (state == "noService") return still->show(false, std::nullopt, std::nullopt);
    if (state == "noNetwork") return still->show(true, std::nullopt, std::nullopt);
    std::optional<tolva::WiFiWarning> shown;
    if (state == "newAccessPoint") shown = warning(Kind::newAccessPoint(), Level::strong, Level::strong);
    if (state == "downgrade") shown = warning(Kind::securityDowngrade(), Level::open, Level::strong);
    if (state == "duplicate") shown = warning(Kind::duplicateBroadcast(Level::strong), Level::open, std::nullopt);
    still->show(true, cafe, shown);
}

}  // namespace WiFiSample
}  // namespace sentora
