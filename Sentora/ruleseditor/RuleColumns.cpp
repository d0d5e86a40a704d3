#include "ruleseditor/RuleColumns.h"

#include <array>

namespace sentora::RuleColumns {

std::span<const Spec> all() {
    // A single width is fixed: least, ideal and most alike. "Quick" and "Action" are a little
    // wider than their switch and word need, so that their titles read whole in this typeface.
    static const std::array<Spec, 14> columns = {{
        {"On", "on", false, 40, 40, 40, true},
        {"Quick", "quick", true, 52, 52, 52, true},
        {"Action", "action", true, 60, 60, 60, true},
        {"App", "app", true, 140, 190, std::nullopt, true},
        {"Remote", "remote", true, 140, 200, std::nullopt, true},
        {"DNS name", "dns", true, 90, 140, std::nullopt, true},
        {"Port", "port", true, 60, 76, std::nullopt, true},
        {"Dir.", "direction", true, 36, 36, 36, true},
        {"Lifetime", "lifetime", true, 70, 96, std::nullopt, true},
        {"Profile", "profile", true, 50, 70, std::nullopt, true},
        {"Group", "group", true, 60, 86, std::nullopt, true},
        {"Hits", "hits", true, 40, 50, std::nullopt, true},
        {"Last used", "lastUsed", true, 80, 100, std::nullopt, true},
        {"Note", "note", true, 60, 120, std::nullopt, true},
    }};
    return columns;
}

}  // namespace sentora::RuleColumns
