#pragma once

#include "help/HelpEngine.h"
#include "settings/HelpIndex.h"

namespace sentora {

// The help engine answering on the caller's thread, at once: for still pictures, which draw what
// a search shows in their first frame.
class InlineHelpIndex final : public HelpIndex {
public:
    // HelpIndex
    void search(std::string query, Answer answer) override { answer(engine_.search(query)); }
    void warmUp() override { engine_.warmUp(); }

private:
    tolva::HelpEngine engine_;
};

}  // namespace sentora
