#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sentora::OwnBlocklist {

// The address the self-test puts on the list or takes off: a public resolver that answers on
// HTTPS, so a blocked fetch of it shows the filter at work.
inline constexpr std::string_view selfTestAddress = "1.1.1.1";
// The details show at most this many entries as chips; the rest are only counted.
inline constexpr std::size_t chipLimit = 300;
// The report names at most this many rejected lines.
inline constexpr std::size_t reportLimit = 5;

// The own-blocklist row's sentence: the count, or how to start a list.
std::string countSentence(std::size_t entries);
// "Skipped (not an address or range): " and the first rejected lines; empty with none.
std::string rejectedReport(std::span<const std::string> rejected);
// The entries shown as chips, in list order.
std::span<const std::string> chipEntries(std::span<const std::string> list);
// "and N more" for the entries beyond the chips; empty when every entry has its chip.
std::string moreEntriesLine(std::size_t entries);

// Only an entry equal to the address counts: a range that holds it is not the self-test.
bool selfTestBlocked(std::span<const std::string> list);
std::string selfTestStatus(bool blocked);
std::string selfTestButton(bool blocked);
// The terminal command that shows whether the address is reachable.
std::string checkHint();

// The editor's text holds something besides spaces, tabs and line breaks.
bool hasEntries(std::string_view editorText);

}  // namespace sentora::OwnBlocklist
