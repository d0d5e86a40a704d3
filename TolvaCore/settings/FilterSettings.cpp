#include "settings/FilterSettings.h"

#include "json/JSONCoding.h"

namespace tolva {
namespace {

using Baselines = std::map<std::string, std::vector<std::string>>;

JSON::Value encodeBaselines(const Baselines& baselines) {
    JSON::Value object = JSON::Value::object();
    for (const auto& [agent, keys] : baselines) object[agent] = JSON::encodeValue(keys);
    return object;
}

// Whatever cannot be read as known shield names leaves no shield switched on.
std::vector<Shield> tolerantShields(const JSON::Value* value) {
    std::vector<Shield> shields;
    if (!value) return shields;
    const auto names = JSON::Coding<std::vector<std::string>>::decode(*value);
    if (!names) return shields;
    for (const auto& name : *names) {
        if (const auto shield = fromRawValue<Shield>(name)) shields.push_back(*shield);
    }
    return shields;
}

Baselines tolerantBaselines(const JSON::Value* value) {
    Baselines baselines;
    if (!value || !value->is_object()) return {};
    for (const auto& [agent, keys] : value->items()) {
        auto decoded = JSON::Coding<std::vector<std::string>>::decode(keys);
        if (!decoded) return {};
        baselines.emplace(agent, std::move(*decoded));
    }
    return baselines;
}

SecurityLevel tolerantSecurityLevel(const JSON::Value* value) {
    if (!value) return SecurityLevel::home;
    const auto level = JSON::Coding<SecurityLevel>::decode(*value);
    return level ? *level : SecurityLevel::home;
}

}  // namespace

FilterSettings::Mode FilterSettings::mode() const {
    if (promptsEnabled) return Mode::alert;
    return defaultAllow ? Mode::silentAllow : Mode::silentDeny;
}

void FilterSettings::setMode(Mode mode) {
    switch (mode) {
        case Mode::alert: promptsEnabled = true; break;
        case Mode::silentAllow:
        case Mode::silentDeny:
            promptsEnabled = false;
            defaultAllow = mode == Mode::silentAllow;
            break;
    }
}

JSON::Value JSON::Coding<FilterSettings>::encode(const FilterSettings& settings) {
    auto object = ObjectWriter()
                      .set("defaultAllow", settings.defaultAllow)
                      .set("allowPlatformBinaries", settings.allowPlatformBinaries)
                      .set("promptDeadline", settings.promptDeadline)
                      .set("promptsEnabled", settings.promptsEnabled)
                      .setIfPresent("activeProfile", settings.activeProfile)
                      .set("inspection", settings.inspection)
                      .set("securityLevel", settings.securityLevel)
                      .set("enforcing", settings.enforcing)
                      .set("killSwitch", settings.killSwitch)
                      .set("ipBlocklist", settings.ipBlocklist)
                      .set("threatDomains", settings.threatDomains)
                      .set("threatIPs", settings.threatIPs)
                      .set("shields", settings.shields)
                      .set("safariOnly", settings.safariOnly)
                      .take();
    object["agentBaselines"] = encodeBaselines(settings.agentBaselines);
    return object;
}

std::expected<FilterSettings, JSON::Error> JSON::Coding<FilterSettings>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        const FilterSettings defaults;
        const auto present = [&](std::string_view key) -> const Value* {
            const Value* found = object.find(key);
            return found && !found->is_null() ? found : nullptr;
        };
        return FilterSettings{
            .defaultAllow = object.optional<bool>("defaultAllow").value_or(defaults.defaultAllow),
            .allowPlatformBinaries =
                object.optional<bool>("allowPlatformBinaries").value_or(defaults.allowPlatformBinaries),
            .promptDeadline = object.optional<double>("promptDeadline").value_or(defaults.promptDeadline),
            .promptsEnabled = object.optional<bool>("promptsEnabled").value_or(defaults.promptsEnabled),
            .activeProfile = object.optional<std::string>("activeProfile"),
            .inspection = object.optional<InspectionSettings>("inspection").value_or(defaults.inspection),
            .securityLevel = tolerantSecurityLevel(present("securityLevel")),
            .enforcing = object.optional<bool>("enforcing").value_or(defaults.enforcing),
            .killSwitch = object.optional<bool>("killSwitch").value_or(defaults.killSwitch),
            .ipBlocklist = object.optional<std::vector<std::string>>("ipBlocklist").value_or(defaults.ipBlocklist),
            .threatDomains =
                object.optional<std::vector<std::string>>("threatDomains").value_or(defaults.threatDomains),
            .threatIPs = object.optional<std::vector<std::string>>("threatIPs").value_or(defaults.threatIPs),
            .shields = tolerantShields(present("shields")),
            .safariOnly = object.optional<bool>("safariOnly").value_or(defaults.safariOnly),
            .agentBaselines = tolerantBaselines(present("agentBaselines")),
        };
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::FilterSettings);
