#pragma once

#include <functional>

#include "score/SecurityScore.h"
#include "security/SecurityLevel.h"
#include "shell/Page.h"

namespace sentora {

class AppModel;

// What the Home page's controls change: the security mode from the place menu and the mode
// panel, and the recommended tip. Pages are opened through `openPage`; everything else goes
// through the rule store and the model.
class HomeActions {
public:
    using OpenPage = std::function<void(Page)>;

    HomeActions(AppModel& model, OpenPage openPage) : model_(model), openPage_(std::move(openPage)) {}

    // Assigns, stores and sends the level, also when it is already the current one.
    void setSecurityLevel(tolva::SecurityLevel level);
    void perform(tolva::SecurityScore::Tip::Action action);

private:
    AppModel& model_;
    OpenPage openPage_;
};

}  // namespace sentora
