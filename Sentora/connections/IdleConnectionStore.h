#pragma once

#include "connections/ConnectionStore.h"

namespace sentora {

// The connection store before the live picture is built: it takes events and keeps nothing,
// so no minute is ever rolled up.
class IdleConnectionStore final : public ConnectionStore {
public:
    explicit IdleConnectionStore(const tolva::GeoResolver& geo) : geo_(geo) {}

    // ConnectionStore
    void ingest(std::span<const tolva::FlowEvent>) override {}
    void tickSecond(tolva::Date) override {}
    void flushPendingRates() override {}
    bool publishLive() const override { return publishLive_; }
    void setPublishLive(bool live) override { publishLive_ = live; }
    void setReverseLookupsEnabled(bool) override {}
    void refreshGeo() override {}
    std::optional<HostSummary> hostSummary(const HostKey&) const override { return std::nullopt; }
    const tolva::GeoResolver& geo() const override { return geo_; }

private:
    const tolva::GeoResolver& geo_;
    bool publishLive_ = true;
};

}  // namespace sentora
