#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "source/FlowSource.h"

namespace tolva::testing {

// A flow source's delegate for tests, benchmarks and fuzzing that care about a few of its
// callbacks: it allows every flow and all data and ignores reports. Override what matters.
class QuietDelegate : public FlowSource::Delegate {
public:
    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>&) override { return NewFlowVerdict::allow(); }
    DataVerdict handleInboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t>) override {
        return DataVerdict::allow();
    }
    DataVerdict handleOutboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t>) override {
        return DataVerdict::allow();
    }
    DataVerdict handleInboundDataComplete(const SourceFlow&) override { return DataVerdict::allow(); }
    DataVerdict handleOutboundDataComplete(const SourceFlow&) override { return DataVerdict::allow(); }
    void handleReport(const FlowReport&) override {}
};

}  // namespace tolva::testing
