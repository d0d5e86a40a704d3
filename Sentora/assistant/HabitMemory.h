#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "memory/Preference.h"

namespace sentora {

// What the assistant remembers: decisions, preferences and the hosts it has seen. Its work runs
// off the GUI thread; every completion comes back on the GUI thread.
class HabitMemory {
public:
    virtual ~HabitMemory() = default;

    // Loads the memory; the embedder may download its assets only when allowed.
    virtual void open(bool allowDownloads, std::function<void()> done) = 0;
    virtual void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) = 0;
    // Remembers a host the first time it is given; later calls for it change nothing.
    virtual void indexHost(std::string host, std::optional<std::string> owner, std::string category) = 0;
    // Keeps a preference the user told the assistant, for later runs.
    virtual void rememberPreference(tolva::Preference preference) = 0;
    // Forgets what the memory searches a preference by; a failure is not reported.
    virtual void forgetPreference(tolva::UUID id) = 0;
};

}  // namespace sentora
