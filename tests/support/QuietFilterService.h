#pragma once

#include "link/FilterServiceProtocol.h"

namespace tolva::testing {

// The filter's side of the link for tests and benchmarks that care about a few of its calls: it
// answers a registration healthy and every other question with nothing, and ignores pushes.
// Override what matters.
class QuietFilterService : public FilterServiceProtocol {
public:
    void registerWithReply(Reply<bool> reply) override { reply(true); }
    void rulesDidChange(Bytes) override {}
    void settingsDidChange(Bytes) override {}
    void setDefaultAction(bool) override {}
    void snapshotWithReply(Reply<Bytes> reply) override { reply({}); }
    void shieldsDidChange(Bytes) override {}
    void filterConfigurationWithReply(Reply<Bytes> reply) override { reply({}); }
    void saveFilterConfiguration(Bytes, Reply<Bytes> reply) override { reply({}); }
    void statusWithReply(Reply<Bytes> reply) override { reply({}); }
};

}  // namespace tolva::testing
