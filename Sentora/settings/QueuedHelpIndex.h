#pragma once

#include <memory>

#include "settings/HelpIndex.h"

namespace tolva {
class HelpEngine;
class ThreadSerialQueue;
}  // namespace tolva

namespace sentora {

class GuiQueue;

// The help engine on a thread of its own; answers come back through the GUI queue.
class QueuedHelpIndex final : public HelpIndex {
public:
    explicit QueuedHelpIndex(std::shared_ptr<GuiQueue> gui);
    ~QueuedHelpIndex() override;

    // HelpIndex
    void search(std::string query, Answer answer) override;
    void warmUp() override;

private:
    std::shared_ptr<tolva::HelpEngine> engine_;
    std::shared_ptr<GuiQueue> gui_;
    // Last, so that it is stopped first: no job outlives what it uses.
    std::unique_ptr<tolva::ThreadSerialQueue> queue_;
};

}  // namespace sentora
