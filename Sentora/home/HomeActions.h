#pragma once

#include <functional>

#include "navigation/Page.h"
#include "score/SecurityScore.h"
#include "security/SecurityLevel.h"

namespace sentora {

class Firewall;
class RuleStore;

// What the Home page's controls change: the security mode from the place menu and the mode
// panel, and the recommended tip. Pages are opened through `openPage`; everything else goes
// through the rule store and the firewall.
class HomeActions {
public:
    using OpenPage = std::function<void(Page)>;

    HomeActions(RuleStore& rules, Firewall& firewall, OpenPage openPage)
        : rules_(rules), firewall_(firewall), openPage_(std::move(openPage)) {}

    // Assigns, stores and sends the level, also when it is already the current one.
    void setSecurityLevel(tolva::SecurityLevel level);
    void perform(tolva::SecurityScore::Tip::Action action);

private:
    RuleStore& rules_;
    Firewall& firewall_;
    OpenPage openPage_;
};

}  // namespace sentora
