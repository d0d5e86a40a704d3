#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "flow/FlowEvent.h"
#include "link/FilterStatus.h"
#include "rules/Rule.h"
#include "settings/ContentFilterConfiguration.h"
#include "settings/FilterSettings.h"
#include "shields/ShieldSet.h"

namespace tolva {

// What the link layer asks of the filter's provider: its health, the settings in force, the
// open flows, its status, the application's pushes, whether it takes flows at all, and the news that the
// application went away. The pushes only queue their work and return.
class FilterServiceDelegate {
public:
    virtual ~FilterServiceDelegate() = default;

    virtual bool isHealthy() const = 0;
    virtual FilterSettings currentSettings() const = 0;
    virtual std::vector<FlowEvent> openFlows() const = 0;
    // What the filter cannot see as it runs here.
    virtual FilterStatus status() const = 0;

    virtual void rulesDidChange(std::vector<Rule> rules) = 0;
    virtual void settingsDidChange(FilterSettings settings) = 0;
    // The default action alone: applied to the settings in force when the change runs, and
    // then stored and applied like a settings push.
    virtual void defaultActionDidChange(bool allow) = 0;
    virtual void shieldsDidChange(ShieldSet shields) = 0;

    // Whether the filter takes the machine's flows, as last kept.
    virtual ContentFilterConfiguration filterConfiguration() const = 0;
    // Keeps the configuration and puts it in force (the source starts or stops handing flows
    // over); `done` runs once, with the failure's text when it could not (the configuration
    // before it then stays in force).
    virtual void filterConfigurationDidChange(ContentFilterConfiguration configuration,
                                              std::move_only_function<void(std::optional<std::string>)> done) = 0;

    virtual void appDisconnected() = 0;
};

}  // namespace tolva
