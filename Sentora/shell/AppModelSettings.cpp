// How the model's operations change the settings records.

#include "database/TolvaDatabase.h"
#include "link/ExtensionClient.h"
#include "rules/RuleStore.h"
#include "shell/AppModel.h"

namespace sentora {

void AppModel::commitAppSettings(const std::function<void(AppSettings&)>& change) {
    auto settings = rules_->appSettings();
    change(settings);
    if (settings == rules_->appSettings()) return;
    rules_->setAppSettings(std::move(settings));
    Q_EMIT settingsChanged();
}

void AppModel::commitFilterSettings(const std::function<void(tolva::FilterSettings&)>& change) {
    auto settings = rules_->filterSettings();
    change(settings);
    const bool changed = settings != rules_->filterSettings();
    rules_->setFilterSettings(settings);
    // Without its database the store holds defaults, not the user's settings: nothing is sent
    // that would replace what the filter keeps.
    if (auto database = rules_->db()) {
        (void)database->saveFilterSettings(settings);
        extensionClient_->sendSettings(settings);
    }
    if (changed) Q_EMIT settingsChanged();
}

}  // namespace sentora
