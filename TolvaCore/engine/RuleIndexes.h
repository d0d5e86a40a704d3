#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/AddressKey.h"
#include "engine/EntriesByName.h"
#include "engine/RuleScreen.h"
#include "net/CIDR.h"

// Look-up aids over the engine's scanned lists (quick rules, range and any-destination rules):
// they pick out the few rules a flow can match, and visiting them in list order gives the answer
// a pass over the whole list gives.

namespace tolva {

// A rule of a scanned list: its screen, copied next to its place in the list.
struct ScreenedRule {
    RuleScreen screen;
    std::uint32_t position = 0;
};

// Runs of rules, each ascending by position, visited together in ascending position order.
class ListOrder {
public:
    // A flow visits the rules for every app, those for its own app, and those of each range
    // length that holds its address.
    static constexpr std::size_t maxRuns = 2 + 129;

    void add(std::span<const ScreenedRule> run) {
        if (!run.empty()) runs_[count_++] = Run{run.data(), run.data() + run.size()};
    }
    // Calls `visit(rule)` in ascending position until it returns true; tells whether it did.
    template <class Visit>
    bool visit(Visit&& visit) {
        while (true) {
            Run* lowest = nullptr;
            for (std::size_t i = 0; i < count_; ++i) {
                Run& run = runs_[i];
                if (run.next != run.end && (!lowest || run.next->position < lowest->next->position)) lowest = &run;
            }
            if (!lowest) return false;
            if (visit(*lowest->next++)) return true;
        }
    }

private:
    // Plain pointers, left uninitialised until added: a decision should not clear them all.
    struct Run {
        const ScreenedRule* next;
        const ScreenedRule* end;
    };
    Run runs_[maxRuns];
    std::size_t count_ = 0;
};

// The rules of a scanned list split by the app they name, each app's side by side: a flow reads
// the run for every app and the run for its own app (an unidentified program's flow: the run of
// every rule that denies an app). Rules are added in ascending position.
class RulesByApp {
public:
    void add(const ScreenedRule& rule) {
        const std::uint32_t app = rule.screen.appNumber;
        if (byApp_.size() <= app) byApp_.resize(app + 1);
        byApp_[app].push_back(rule);
        if (app != 0 && rule.screen.action == Action::deny) appDenials_.push_back(rule);
    }
    std::span<const ScreenedRule> forEveryApp() const {
        return byApp_.empty() ? std::span<const ScreenedRule>() : std::span<const ScreenedRule>(byApp_[0]);
    }
    // The flow's app number is only worked out when some rule here names an app.
    std::span<const ScreenedRule> forApp(FlowApp& flowApp, bool unidentified) const {
        if (unidentified) return appDenials_;
        if (byApp_.size() <= 1) return {};
        const std::uint32_t app = flowApp.number();
        return app != 0 && app < byApp_.size() ? std::span<const ScreenedRule>(byApp_[app])
                                               : std::span<const ScreenedRule>();
    }

private:
    std::vector<std::vector<ScreenedRule>> byApp_;  // by app number; 0: rules for every app
    std::vector<ScreenedRule> appDenials_;          // the deny rules of every app, in position order
};

// Range rules by the network they cover: an address finds the rules whose range holds it with
// one look-up per distinct prefix length of its family.
class RulesByRange {
public:
    struct Range {
        CIDR range;
        ScreenedRule rule;
    };

    RulesByRange() = default;
    explicit RulesByRange(std::vector<Range> ranges);

    // Hands `add` the run of rules, ascending, of each range length that holds `address`.
    template <class Add>
    void collect(const IPAddress& address, Add&& add) const {
        for (const int length : prefixLengths_[slot(address.family())]) {
            const auto run = byNetwork_.find(AddressKey(address, length));
            if (!run.empty()) add(run);
        }
    }

private:
    static std::size_t slot(IPAddress::Family family) { return family == IPAddress::Family::v4 ? 0 : 1; }

    std::vector<int> prefixLengths_[2];  // the distinct lengths, per family
    EntriesByName<ScreenedRule> byNetwork_;
};

}  // namespace tolva
