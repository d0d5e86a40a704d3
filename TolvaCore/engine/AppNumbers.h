#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/NameIndex.h"
#include "identity/AppIdentity.h"

namespace tolva {

// Numbers, from 1, for the apps that rules name, so that comparing a rule's app with a flow's
// is comparing two integers.
class AppNumbers {
public:
    // The number of the app with this key; a new one on first sight.
    std::uint32_t add(std::string_view appKey) { return keys_.add(appKey) + 1; }
    // The number of the app, or 0 when no rule names it. Allocates nothing for signed apps.
    std::uint32_t find(const AppIdentity& app) const {
        if (keys_.isEmpty()) return 0;
        AppIdentity::KeyBuffer buffer;
        const std::uint32_t number = keys_.find(app.appKey(buffer));
        return number == NameIndex::none ? 0 : number + 1;
    }

private:
    NameIndex keys_;
};

// The number of a flow's app, worked out at most once per decision and only when asked.
class FlowApp {
public:
    FlowApp(const AppIdentity& app, const AppNumbers& numbers) : app_(app), numbers_(numbers) {}
    std::uint32_t number() {
        if (!number_) number_ = numbers_.find(app_);
        return *number_;
    }

private:
    const AppIdentity& app_;
    const AppNumbers& numbers_;
    std::optional<std::uint32_t> number_;
};

}  // namespace tolva
