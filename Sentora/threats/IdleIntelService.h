#pragma once

#include "threats/IntelService.h"
#include "threats/ThreatIndex.h"
#include "threats/ThreatSwitches.h"

namespace sentora {

// Threat intelligence before the feeds are built: no feed is fetched, so the threat data stays
// empty, but the user's switches are stored and the filter's threat lists follow them.
class IdleIntelService final : public IntelService {
public:
    explicit IdleIntelService(RuleStore& rules) : switches_(rules) {}

    // IntelService
    void start() override {}
    bool threatDataEnabled() const override { return switches_.threatDataEnabled(); }
    void setThreatDataEnabled(bool on) override {
        switches_.setThreatDataEnabled(on, index_);
        if (on) refresh([this] { scanApps({}); });
    }
    void setAutoBlockThreats(bool on) override { switches_.setAutoBlockThreats(on, index_); }
    Status status() const override { return {}; }
    void refresh(Done done) override {
        if (done) done();
    }
    void scanApps(Done done) override {
        if (done) done();
    }

private:
    ThreatSwitches switches_;
    tolva::ThreatIndex index_;
};

}  // namespace sentora
