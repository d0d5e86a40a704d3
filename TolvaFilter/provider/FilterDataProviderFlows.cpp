// The source's callbacks. Until the verdict path is built, every flow passes without a
// decision or an event, as it would with no filter installed.

#include "provider/FilterDataProvider.h"

namespace tolva {

NewFlowVerdict FilterDataProvider::handleNewFlow(const std::shared_ptr<SourceFlow>&) { return NewFlowVerdict::allow(); }

DataVerdict FilterDataProvider::handleInboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t>) {
    return DataVerdict::allow();
}

DataVerdict FilterDataProvider::handleOutboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t>) {
    return DataVerdict::allow();
}

DataVerdict FilterDataProvider::handleInboundDataComplete(const SourceFlow&) { return DataVerdict::allow(); }

DataVerdict FilterDataProvider::handleOutboundDataComplete(const SourceFlow&) { return DataVerdict::allow(); }

void FilterDataProvider::handleReport(const FlowReport&) {}

}  // namespace tolva
