#pragma once

#include <filesystem>
#include <memory>

#include "PeerRequirement.h"
#include "link/FilterConfigurationStore.h"

namespace sentora {

class GuiQueue;

// The content filter's configuration as the filter service keeps it. Each load or save is one
// call on a connection of its own to the filter's socket, with the same check of the peer as the
// filter link, and the connection ends with the answer; the filter applies a saved configuration
// before it answers. Completions run on the GUI thread; a store destroyed first completes
// nothing.
class LinkFilterConfigurationStore final : public FilterConfigurationStore {
public:
    LinkFilterConfigurationStore(std::filesystem::path socketPath, tolva::platform::PeerRequirement filter,
                                 std::shared_ptr<GuiQueue> gui);
    ~LinkFilterConfigurationStore() override;

    // FilterConfigurationStore
    void load(Loaded done) override;
    void save(tolva::ContentFilterConfiguration configuration, Saved done) override;

private:
    struct Call;

    std::filesystem::path socketPath_;
    tolva::platform::PeerRequirement filter_;
    std::shared_ptr<GuiQueue> gui_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // completions hold it weakly
};

}  // namespace sentora
