#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/RuleUsage.h"
#include "foundation/UUID.h"
#include "rules/AppSettings.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"

namespace tolva {
class TolvaDatabase;
struct FlowEvent;
}  // namespace tolva

namespace sentora {

class ExtensionClient;

// The rules, the filter's and the application's settings and the rules' usage, over the shared
// database. Without a database (it could not be opened or its rules not read) it works in
// memory with defaults and says why in loadError().
class RuleStore {
public:
    using Usage = std::unordered_map<tolva::UUID, tolva::RuleUsage>;

    virtual ~RuleStore() = default;

    virtual std::shared_ptr<tolva::TolvaDatabase> db() const = 0;
    virtual std::optional<std::string> loadError() const = 0;

    virtual const std::vector<tolva::Rule>& rules() const = 0;
    virtual const tolva::FilterSettings& filterSettings() const = 0;
    // Assigns the record; observers hear of it only when it differs. Stores and sends nothing.
    virtual void setFilterSettings(tolva::FilterSettings settings) = 0;
    virtual const AppSettings& appSettings() const = 0;
    virtual void setAppSettings(AppSettings settings) = 0;

    // Usage counted since the last write to the database; the model writes and empties it.
    virtual Usage& pendingUsage() = 0;
    // Counts a hit for every opened or blocked event that names the rule that decided it.
    virtual void recordUsage(std::span<const tolva::FlowEvent> events) = 0;

    // The filter client the rules go to; held, not owned.
    virtual void setExtensionClient(ExtensionClient* client) = 0;
    // Sends the whole rule list to the filter; nothing while the link is down.
    virtual void pushRules() = 0;
};

}  // namespace sentora
