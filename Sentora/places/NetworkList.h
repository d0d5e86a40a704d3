#pragma once

#include <string>
#include <string_view>
#include <vector>

// A place's Wi-Fi networks as the one line of text its field shows: the names joined by ", ".
// A name that a comma would split, or whose spaces at either end the reading would drop, stands
// in double quotes (a quote inside doubled), so every name reads back as it was.
namespace sentora::NetworkList {

std::string text(const std::vector<std::string>& names);

// The names of a line: split at commas outside quotes; each piece without the spaces and tabs
// at its ends, and a quoted piece exactly as quoted; empty pieces dropped; order and duplicates
// kept. A quote left open runs to the end of the line.
std::vector<std::string> parse(std::string_view line);

}  // namespace sentora::NetworkList
