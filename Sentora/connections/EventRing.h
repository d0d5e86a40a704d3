#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connections/SharedValues.h"
#include "flow/FlowEvent.h"

namespace sentora {

// The latest flow events, at most `capacity`: once full, a new event overwrites the oldest in
// place, so appending never shifts the others. Events are kept compactly: an app's identity and
// each name or address once for all the events that carry it, and an inspection note only where
// there is one.
class EventRing {
public:
    static constexpr std::size_t capacity = 10'000;

    EventRing() = default;
    ~EventRing();
    EventRing(const EventRing&) = delete;
    EventRing& operator=(const EventRing&) = delete;

    void append(const tolva::FlowEvent& event);
    // Every event, the oldest first.
    std::vector<tolva::FlowEvent> inArrivalOrder() const;
    // Keeps the events `keep` accepts, in arrival order; the oldest then sits at slot 0. Gives
    // how many were dropped.
    std::size_t keepOnly(const std::function<bool(const tolva::FlowEvent&)>& keep);
    void clear();

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // The slot of the oldest event; 0 until the ring is full.
    std::size_t start() const { return start_; }
    // The event in `slot`, not in arrival order once the ring is full.
    tolva::FlowEvent at(std::size_t slot) const { return expand(slots_.at(slot)); }
    // Distinct apps, names and addresses held for the events: what the ring keeps besides them.
    std::size_t sharedValues() const { return apps_.size() + texts_.size(); }

private:
    struct Slot {
        tolva::UUID id;
        tolva::Date timestamp;
        const tolva::AppIdentity* app = nullptr;
        const std::string* remoteHost = nullptr;
        const std::string* resolvedHost = nullptr;
        const std::string* remoteIP = nullptr;
        std::uint64_t bytesIn = 0;
        std::uint64_t bytesOut = 0;
        std::optional<tolva::UUID> matchedRuleID;
        std::unique_ptr<tolva::InspectionNote> inspection;
        std::int32_t pid = 0;
        std::uint16_t remotePort = 0;
        tolva::FlowEvent::Kind kind = tolva::FlowEvent::Kind::opened;
        tolva::NetProto proto = tolva::NetProto::tcp;
        tolva::Direction direction = tolva::Direction::outbound;
        std::optional<tolva::Action> verdict;
    };

    Slot compact(const tolva::FlowEvent& event);
    tolva::FlowEvent expand(const Slot& slot) const;
    // Gives back what the slot holds of the shared values.
    void release(Slot& slot);
    const std::string* holdText(const std::optional<std::string>& text);

    std::vector<Slot> slots_;
    std::size_t start_ = 0;
    SharedValues<tolva::AppIdentity> apps_;
    SharedValues<std::string> texts_;
};

}  // namespace sentora
