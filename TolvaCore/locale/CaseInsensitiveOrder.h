#pragma once

#include <compare>
#include <memory>
#include <string>
#include <string_view>

#include "locale/Locale.h"

namespace tolva {

// Orders texts by a language's rules while ignoring case (accents and other marks still count),
// the way a user expects a list of names to be sorted. Building one loads the language's
// collation data, so sorts build one and compare with it many times. A copy is independent of
// its original; one value serves one thread at a time.
class CaseInsensitiveOrder {
public:
    explicit CaseInsensitiveOrder(const Locale& locale);
    CaseInsensitiveOrder(const CaseInsensitiveOrder& other);
    CaseInsensitiveOrder& operator=(const CaseInsensitiveOrder& other);
    CaseInsensitiveOrder(CaseInsensitiveOrder&&) noexcept;
    CaseInsensitiveOrder& operator=(CaseInsensitiveOrder&&) noexcept;
    ~CaseInsensitiveOrder();

    std::weak_ordering compare(std::string_view a, std::string_view b) const;
    // Bytes that order as `compare` orders the texts, by plain comparison: for a sort that
    // compares each text many times, worked out once per text.
    std::string sortKey(std::string_view text) const;
    // For sorting: whether `a` comes before `b`.
    bool operator()(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

private:
    struct Collator;
    std::unique_ptr<Collator> collator_;  // null when the locale data gave none
};

}  // namespace tolva
