#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <mutex>
#include <optional>
#include <vector>

#include "rules/Rule.h"
#include "sqlite/DatabaseError.h"

namespace tolva {

// The rule lists of TolvaDatabase::observeRules: the list at the start, then one after every
// committed write that touched the rules. It keeps every list until it is taken.
class RuleStream {
public:
    using Element = std::expected<std::vector<Rule>, DatabaseError>;

    // The oldest list not yet taken, waiting up to `timeout` for one; nothing when none came.
    std::optional<Element> next(std::chrono::milliseconds timeout);

    void push(Element element);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Element> pending_;
};

}  // namespace tolva
