#include "mainwindow/SettingsPickers.h"

#include <algorithm>

#include "database/TolvaDatabase.h"
#include "foundation/Localization.h"
#include "link/ExtensionClient.h"
#include "rules/RuleStore.h"

namespace sentora {

using Mode = tolva::FilterSettings::Mode;

ModeChoice currentChoice(const tolva::FilterSettings& filter, const AppSettings& app) {
    switch (filter.mode()) {
        case Mode::silentAllow: return ModeChoice::silentAllow;
        case Mode::silentDeny: return ModeChoice::silentDeny;
        case Mode::alert: break;
    }
    return app.autopilot ? ModeChoice::autopilot : ModeChoice::alert;
}

std::string title(ModeChoice choice) {
    switch (choice) {
        case ModeChoice::alert: return tolva::localized("Alert");
        case ModeChoice::autopilot: return tolva::localized("Vigila Pilot");
        case ModeChoice::silentAllow: return tolva::localized("Silent \u2013 allow");
        case ModeChoice::silentDeny: return tolva::localized("Silent \u2013 deny");
    }
    return {};
}

std::string_view symbolName(ModeChoice choice) {
    switch (choice) {
        case ModeChoice::alert: return "bell";
        case ModeChoice::autopilot: return "sparkles";
        case ModeChoice::silentAllow: return "checkmark.circle";
        case ModeChoice::silentDeny: return "xmark.circle";
    }
    return {};
}

std::string profileTitle(const tolva::FilterSettings& filter) {
    return filter.activeProfile ? *filter.activeProfile : tolva::localized("No profile");
}

void SettingsPickers::applyMode(ModeChoice choice) {
    auto app = rules_.appSettings();
    app.autopilot = choice == ModeChoice::autopilot;
    commit(std::move(app));

    auto filter = rules_.filterSettings();
    switch (choice) {
        case ModeChoice::alert:
        case ModeChoice::autopilot: filter.setMode(Mode::alert); break;
        case ModeChoice::silentAllow: filter.setMode(Mode::silentAllow); break;
        case ModeChoice::silentDeny: filter.setMode(Mode::silentDeny); break;
    }
    commit(std::move(filter));
}

void SettingsPickers::applyLevel(tolva::SecurityLevel level) {
    auto filter = rules_.filterSettings();
    filter.securityLevel = level;
    commit(std::move(filter));
}

void SettingsPickers::switchProfile(const std::optional<std::string>& name) {
    auto filter = rules_.filterSettings();
    if (filter.activeProfile == name) return;
    filter.activeProfile = name;
    if (name) {
        const auto& places = rules_.appSettings().profiles;
        const auto place = std::ranges::find(places, *name, &ProfileConfig::name);
        if (place != places.end() && place->securityLevel) filter.securityLevel = *place->securityLevel;
    }
    commit(std::move(filter));
}

void SettingsPickers::commit(tolva::FilterSettings settings) {
    // With a database the store saves and sends, in the order of every other change.
    if (rules_.db()) {
        rules_.applyFilterSettings(std::move(settings));
        return;
    }
    rules_.setFilterSettings(settings);
    if (auto* client = rules_.extensionClient()) client->sendSettings(settings);
}

void SettingsPickers::commit(AppSettings settings) { rules_.applyAppSettings(std::move(settings)); }

}  // namespace sentora
