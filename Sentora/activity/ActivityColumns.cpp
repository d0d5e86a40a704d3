/*
 * Keeps the one array that describes the Activity table's columns and looks entries up by enum
 * value or by identifier. `Layout` in the header is instantiated over `all`, so the layout
 * template and the two lookups work from the same list.
 */
#include "activity/ActivityColumns.h"

namespace sentora::ActivityColumns {

std::span<const Spec> all() {
    // The rows have to follow the order of `Column`. The array is a function-local static, so the
    // returned span stays valid after the call.
    static const std::array<Spec, 14> columns = {{
        // Wide enough at first for a weekday and a time ("Wed 15:33") in the table's font.
        {"Time", "time", true, 56, 84, 90, true},
        {"App", "app", true, 130, 190, std::nullopt, true},
        {"Destination", "destination", true, 150, 260, std::nullopt, true},
        {"Country", "country", true, 100, 130, std::nullopt, true},
        {"Verdict", "verdict", true, 84, 90, 110, true},
        {"Last minute", "heartbeat", false, 90, 96, 120, true},
        {"Blocked by", "blockedBy", false, 120, 220, std::nullopt, true},
        {"DNS name", "dns", true, 110, 180, std::nullopt, false},
        {"IP", "ip", true, 90, 130, std::nullopt, false},
        {"Port", "port", true, 70, 80, std::nullopt, false},
        {"Category", "category", true, 70, 90, std::nullopt, false},
        {"\u2193 In", "in", true, 64, 80, std::nullopt, false},
        {"\u2191 Out", "out", true, 64, 80, std::nullopt, false},
        {"Open", "open", true, 44, 50, std::nullopt, false},
    }};
    return columns;
}

const Spec& spec(Column column) { return Layout::spec(column); }

std::optional<Column> columnNamed(std::string_view identifier) { return Layout::columnNamed(identifier); }

}  // namespace sentora::ActivityColumns
