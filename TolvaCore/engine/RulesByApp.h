#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Hashing.h"
#include "identity/AppIdentity.h"

namespace tolva {

// The key of a flow's app, worked out at most once per decision and only when a rule that
// names an app has to be compared with it.
class FlowAppKey {
public:
    explicit FlowAppKey(const AppIdentity& app) : app_(app) {}
    const std::string& get() {
        if (!key_) key_ = app_.appKey();
        return *key_;
    }

private:
    const AppIdentity& app_;
    std::optional<std::string> key_;
};

// The positions of the rules of one scanned list, split by the app they name, so that a flow
// visits only the rules for every app and those for its own app, still in list order.
class RulesByApp {
public:
    void add(std::uint32_t position, const std::optional<std::string>& appKey) {
        if (appKey) byApp_[*appKey].push_back(position);
        else everyApp_.push_back(position);
    }

    // Calls `visit(position)` in ascending order until it returns true; tells whether it did.
    template <class Visit>
    bool visitInOrder(FlowAppKey& flowApp, Visit&& visit) const {
        static const std::vector<std::uint32_t> none;
        const std::vector<std::uint32_t>* own = &none;
        if (!byApp_.empty()) {
            const auto it = byApp_.find(std::string_view(flowApp.get()));
            if (it != byApp_.end()) own = &it->second;
        }
        auto a = everyApp_.begin();
        auto b = own->begin();
        while (a != everyApp_.end() || b != own->end()) {
            const bool takeA = b == own->end() || (a != everyApp_.end() && *a < *b);
            if (visit(takeA ? *a++ : *b++)) return true;
        }
        return false;
    }

private:
    std::vector<std::uint32_t> everyApp_;
    std::unordered_map<std::string, std::vector<std::uint32_t>, TransparentStringHash, std::equal_to<>> byApp_;
};

}  // namespace tolva
