#include "connections/EventRing.h"

#include <algorithm>

namespace sentora {
namespace {

std::optional<std::string> textOf(const std::string* text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

EventRing::~EventRing() { clear(); }

void EventRing::append(const tolva::FlowEvent& event) {
    if (slots_.size() < capacity) {
        // The ring fills up once and stays full: its room is taken whole, not doubled past it.
        if (slots_.empty()) slots_.reserve(capacity);
        slots_.push_back(compact(event));
        return;
    }
    // Held before the old slot lets go, so a value the two share is not freed and made again.
    Slot replacement = compact(event);
    release(slots_[start_]);
    slots_[start_] = std::move(replacement);
    start_ = (start_ + 1) % capacity;
}

std::vector<tolva::FlowEvent> EventRing::inArrivalOrder() const {
    std::vector<tolva::FlowEvent> ordered;
    ordered.reserve(slots_.size());
    for (std::size_t offset = 0; offset < slots_.size(); ++offset) {
        ordered.push_back(expand(slots_[(start_ + offset) % slots_.size()]));
    }
    return ordered;
}

std::size_t EventRing::keepOnly(const std::function<bool(const tolva::FlowEvent&)>& keep) {
    const auto before = slots_.size();
    if (start_ != 0) {
        std::rotate(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(start_), slots_.end());
        start_ = 0;
    }
    std::size_t kept = 0;
    for (auto& slot : slots_) {
        if (keep(expand(slot))) {
            if (&slot != &slots_[kept]) slots_[kept] = std::move(slot);
            ++kept;
        } else {
            release(slot);
        }
    }
    slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(kept), slots_.end());
    return before - kept;
}

void EventRing::clear() {
    for (auto& slot : slots_) release(slot);
    slots_.clear();
    start_ = 0;
}

const std::string* EventRing::holdText(const std::optional<std::string>& text) {
    return text ? texts_.hold(*text) : nullptr;
}

EventRing::Slot EventRing::compact(const tolva::FlowEvent& event) {
    Slot slot;
    slot.id = event.id;
    slot.timestamp = event.timestamp;
    slot.app = apps_.hold(event.app);
    slot.remoteHost = holdText(event.remoteHost);
    slot.resolvedHost = holdText(event.resolvedHost);
    slot.remoteIP = texts_.hold(event.remoteIP);
    slot.bytesIn = event.bytesIn;
    slot.bytesOut = event.bytesOut;
    slot.matchedRuleID = event.matchedRuleID;
    if (event.inspection) slot.inspection = std::make_unique<tolva::InspectionNote>(*event.inspection);
    slot.pid = event.pid;
    slot.remotePort = event.remotePort;
    slot.kind = event.kind;
    slot.proto = event.proto;
    slot.direction = event.direction;
    slot.verdict = event.verdict;
    return slot;
}

tolva::FlowEvent EventRing::expand(const Slot& slot) const {
    tolva::FlowEvent event;
    event.id = slot.id;
    event.kind = slot.kind;
    event.timestamp = slot.timestamp;
    event.app = *slot.app;
    event.pid = slot.pid;
    event.remoteHost = textOf(slot.remoteHost);
    event.resolvedHost = textOf(slot.resolvedHost);
    event.remoteIP = *slot.remoteIP;
    event.remotePort = slot.remotePort;
    event.proto = slot.proto;
    event.direction = slot.direction;
    event.bytesIn = slot.bytesIn;
    event.bytesOut = slot.bytesOut;
    event.verdict = slot.verdict;
    event.matchedRuleID = slot.matchedRuleID;
    if (slot.inspection) event.inspection = *slot.inspection;
    return event;
}

void EventRing::release(Slot& slot) {
    if (slot.app) apps_.giveBack(slot.app);
    for (const auto* text : {slot.remoteHost, slot.resolvedHost, slot.remoteIP}) {
        if (text) texts_.giveBack(text);
    }
    slot.app = nullptr;
    slot.remoteHost = slot.resolvedHost = slot.remoteIP = nullptr;
}

}  // namespace sentora
