#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AddressBits.h"
#include "foundation/Hashing.h"
#include "identity/AppIdentity.h"
#include "net/CIDR.h"

// Look-up aids over the engine's scanned lists (quick rules, range and any-destination rules):
// they pick out, still in list order, the few positions a flow can match, so the answer is the
// one a pass over the whole list gives.

namespace tolva {

// Numbers, from 1, for the apps that rules name, so that comparing a rule's app with a flow's
// is comparing two integers.
class AppNumbers {
public:
    // The number of the app with this key; a new one on first sight.
    std::uint32_t add(const std::string& appKey) {
        return numbers_.try_emplace(appKey, static_cast<std::uint32_t>(numbers_.size() + 1)).first->second;
    }
    // The number of the app with this key, or 0 when no rule names it.
    std::uint32_t find(std::string_view appKey) const {
        const auto it = numbers_.find(appKey);
        return it == numbers_.end() ? 0 : it->second;
    }
    bool isEmpty() const { return numbers_.empty(); }

private:
    std::unordered_map<std::string, std::uint32_t, TransparentStringHash, std::equal_to<>> numbers_;
};

// The number of a flow's app, worked out at most once per decision and only when some rule
// names an app.
class FlowApp {
public:
    FlowApp(const AppIdentity& app, const AppNumbers& numbers) : app_(app), numbers_(numbers) {}
    std::uint32_t number() {
        if (!number_) number_ = numbers_.isEmpty() ? 0 : numbers_.find(app_.appKey());
        return *number_;
    }

private:
    const AppIdentity& app_;
    const AppNumbers& numbers_;
    std::optional<std::uint32_t> number_;
};

// Positions of rules split by the app they name: a flow visits those for every app and those
// for its own app.
class RulesByApp {
public:
    // `appNumber` 0: the rule is for every app.
    void add(std::uint32_t position, std::uint32_t appNumber) {
        if (appNumber == 0) {
            everyApp_.push_back(position);
            return;
        }
        if (byApp_.size() <= appNumber) byApp_.resize(appNumber + 1);
        byApp_[appNumber].push_back(position);
    }

    // Calls `visit(position)` in ascending order over the rules for the flow's app merged with
    // `more` (ascending), until it returns true; tells whether it did.
    template <class Visit>
    bool visitInOrder(FlowApp& flowApp, std::span<const std::uint32_t> more, Visit&& visit) const {
        std::span<const std::uint32_t> lists[] = {everyApp_, ownApp(flowApp), more};
        std::size_t next[] = {0, 0, 0};
        while (true) {
            int lowest = -1;
            for (int i = 0; i < 3; ++i) {
                if (next[i] < lists[i].size() && (lowest < 0 || lists[i][next[i]] < lists[lowest][next[lowest]])) lowest = i;
            }
            if (lowest < 0) return false;
            if (visit(lists[lowest][next[lowest]++])) return true;
        }
    }

private:
    std::span<const std::uint32_t> ownApp(FlowApp& flowApp) const {
        if (byApp_.empty()) return {};
        const std::uint32_t number = flowApp.number();
        return number < byApp_.size() ? std::span<const std::uint32_t>(byApp_[number]) : std::span<const std::uint32_t>();
    }

    std::vector<std::uint32_t> everyApp_;
    std::vector<std::vector<std::uint32_t>> byApp_;  // by app number
};

// Positions of range rules by the network they cover: an address finds the rules whose range
// holds it with one look-up per distinct prefix length.
class RulesByRange {
public:
    void add(std::uint32_t position, const CIDR& range) {
        auto& prefixes = prefixes_[slot(range.network.family())];
        auto it = std::ranges::find(prefixes, range.prefixLength, &Prefix::length);
        if (it == prefixes.end()) it = prefixes.insert(prefixes.end(), Prefix{range.prefixLength, {}});
        it->networks[AddressBits::of(range.network)].push_back(position);
    }

    // Appends the positions of the rules whose range holds `address`, ascending.
    void collect(const IPAddress& address, std::vector<std::uint32_t>& positions) const {
        const auto bits = AddressBits::of(address);
        const std::size_t start = positions.size();
        for (const auto& prefix : prefixes_[slot(address.family())]) {
            const auto it = prefix.networks.find(bits.masked(prefix.length, address.bitWidth()));
            if (it != prefix.networks.end()) positions.insert(positions.end(), it->second.begin(), it->second.end());
        }
        std::sort(positions.begin() + static_cast<std::ptrdiff_t>(start), positions.end());
    }

private:
    struct Prefix {
        int length = 0;
        std::unordered_map<AddressBits, std::vector<std::uint32_t>> networks;
    };
    static std::size_t slot(IPAddress::Family family) { return family == IPAddress::Family::v4 ? 0 : 1; }

    std::vector<Prefix> prefixes_[2];
};

}  // namespace tolva
