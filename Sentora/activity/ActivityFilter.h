#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connections/HostSummary.h"
#include "foundation/Calendar.h"
#include "locale/Locale.h"
#include "wording/TimeGroup.h"

// Which summaries the Activity page lists, and how its card list cuts them into sections.
namespace sentora::ActivityFilter {

// The search text without leading and trailing blanks of every kind and tabs; line breaks stay.
std::string trimmedQuery(std::string_view search);

// Whether one summary passes a query that is already trimmed and not empty: its title, its
// app's name or its friendly name contain the query ignoring case; or its address contains it
// exactly (an address is matched as it is written).
bool matches(const HostSummary& summary, std::string_view query, const tolva::Locale& locale);

// The summaries that pass `search`, in the order given; a blank search lets every one pass.
std::vector<const HostSummary*> matchingHosts(const std::vector<const HostSummary*>& hosts, std::string_view search,
                                              const tolva::Locale& locale);

// The rows newest first, in runs of one time group each.
std::vector<tolva::TimeSection<const HostSummary*>> sections(std::vector<const HostSummary*> rows, tolva::Date now,
                                                             const tolva::Calendar& calendar);

// A row slides in when its first event is at most this old as the list is built.
inline constexpr double freshnessSeconds = 4.0;
bool isNew(const HostSummary& summary, tolva::Date now);

// The page's two layouts and their stored names.
enum class Layout { cards, table };
// "Cards" or "Table"; anything else reads as the cards.
Layout layoutNamed(std::string_view stored);
std::string layoutName(Layout layout);

}  // namespace sentora::ActivityFilter
