#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"

namespace tolva {

// The flows that are open right now: every allowed flow with its latest event, updated by the
// source's statistics and closing reports and read whole for the application's snapshot. At
// most `maxOpen` flows are kept; recording one more forgets the flow whose latest event is
// oldest, the one silent longest. Each operation holds the tracker's own lock throughout.
class FlowTracker {
public:
    static constexpr std::size_t defaultMaxOpen = 20'000;

    explicit FlowTracker(std::size_t maxOpen = defaultMaxOpen);

    // Enters or replaces the flow of `event.id`, first forgetting the oldest flow when the
    // table is full (also when the id is already there).
    void record(const FlowEvent& event);
    // The flow's event updated by a report: the kind (stats or closed), the time, and byte
    // counts that never go down. A closed flow leaves the table. Nothing for an unknown id.
    std::optional<FlowEvent> update(const UUID& id, FlowEvent::Kind kind, Date date, std::uint64_t bytesIn,
                                    std::uint64_t bytesOut);
    // The events of all open flows, in no particular order.
    std::vector<FlowEvent> openEvents() const;

    std::size_t count() const;

private:
    // Entries by age: the event's timestamp, then the order of recording for equal times.
    using AgeKey = std::pair<double, std::uint64_t>;
    using AgeNode = std::map<AgeKey, UUID>::node_type;
    struct Entry {
        FlowEvent event;
        std::map<AgeKey, UUID>::iterator age;
    };

    // The nodes of closed flows, kept for the next new ones.
    struct Spare {
        std::unordered_map<UUID, Entry>::node_type entry;
        std::map<AgeKey, UUID>::node_type age;
    };
    static constexpr std::size_t maxSpares = 64;

    // Under `mutex_`. Files the entry under its new age, in `node` when one is given.
    void place(Entry& entry, Date timestamp, const UUID& id, AgeNode node = {});

    const std::size_t maxOpen_;
    mutable std::mutex mutex_;
    std::unordered_map<UUID, Entry> open_;
    std::map<AgeKey, UUID> byAge_;
    std::vector<Spare> spares_;
    std::uint64_t recordings_ = 0;
};

}  // namespace tolva
