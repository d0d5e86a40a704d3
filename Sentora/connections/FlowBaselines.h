#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "connections/Destination.h"
#include "connections/TrafficCounters.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"

namespace sentora {

// The byte counts each flow has reported so far, against which the next report's growth is
// measured, when each flow opened, and where its events were counted. A flow's events report its
// totals, so a lost baseline would count the whole total again: baselines are kept until the
// flow closes, and beyond `capacity` flows only the tenth that reported least recently is
// forgotten.
class FlowBaselines {
public:
    static constexpr std::size_t capacity = 50'000;

    explicit FlowBaselines(std::size_t limit = capacity) : limit_(limit) {}

    // A new flow: it has moved nothing yet. Gives its link to its destination, for the caller to
    // set; valid until the table next changes.
    DestinationLink& opened(const tolva::UUID& flow, tolva::Date at);

    struct Reported {
        ByteCounts growth;
        DestinationLink& destination;  // as `opened` gives it
    };
    // The growth since the flow's last report; a flow not known yet takes `totals` as its
    // baseline and grows by nothing. A count below the baseline grows by nothing.
    Reported report(const tolva::UUID& flow, ByteCounts totals);

    struct Closed {
        ByteCounts growth;
        std::optional<tolva::Date> openedAt;  // none when the opening was not seen
        DestinationLink destination;
    };
    // The flow's last report: its growth, when it opened and where it was counted; the flow is
    // forgotten.
    Closed close(const tolva::UUID& flow, ByteCounts totals);

    std::size_t size() const { return flows_.size(); }
    bool contains(const tolva::UUID& flow) const { return flows_.contains(flow); }

private:
    // Tens of thousands of flows are open at once, so an entry is kept small: its opening as
    // plain seconds (NaN until seen), and no stored hash beside its key, which hashes cheaply.
    struct Flow {
        ByteCounts seen;
        double openedAt = notSeen;   // seconds since 1970
        std::uint64_t reported = 0;  // when it last reported, on the table's own count
        DestinationLink destination;
    };
    static constexpr double notSeen = std::numeric_limits<double>::quiet_NaN();

    // The flow's entry, made when there is none, stamped as the latest to report.
    Flow& touch(const tolva::UUID& id, bool& isNew);
    void forgetBeyondLimit();
    static ByteCounts growth(ByteCounts from, ByteCounts to);

    std::size_t limit_;
    std::unordered_map<tolva::UUID, Flow> flows_;
    std::uint64_t clock_ = 0;
};

}  // namespace sentora
