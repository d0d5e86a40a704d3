#include "menubar/MenuTracking.h"

#include <spdlog/spdlog.h>

#include "Log.h"

namespace sentora {

void MenuTracking::runOrHold(Update update) {
    if (holding_) {
        held_.push_back(std::move(update));
        return;
    }
    update();
}

void MenuTracking::menuOpened() {
    if (holding_) return;
    holding_ = true;
    tolva::platform::logger("menu")->info("menu bar opened: holding UI updates");
}

void MenuTracking::menuClosed() {
    if (!holding_) return;
    holding_ = false;
    auto held = std::move(held_);
    held_.clear();
    tolva::platform::logger("menu")->info("menu bar closed: applying {} held update(s)", held.size());
    for (auto& update : held) update();
}

}  // namespace sentora
