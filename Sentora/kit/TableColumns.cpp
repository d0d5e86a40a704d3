/*
 * Writes and reads a column arrangement as a JSON object with a version number and an array whose
 * order is the order of the columns. Reading is strict about the frame and the identifiers, but a
 * missing or mistyped width or shown flag is just left unset.
 */
#include "kit/TableColumns.h"

#include <nlohmann/json.hpp>

namespace sentora::TableColumns {
namespace {

// Written by encode and required by decode, so raising it makes decode turn away arrangements
// stored under the old number.
constexpr int layoutVersion = 1;

}  // namespace

std::string encode(std::span<const StoredColumn> columns) {
    nlohmann::json list = nlohmann::json::array();
    for (const StoredColumn& column : columns) {
        nlohmann::json entry{{"id", column.identifier}};
        if (column.shown) entry["shown"] = *column.shown;
        if (column.width) entry["width"] = *column.width;
        list.push_back(std::move(entry));
    }
    return nlohmann::json{{"version", layoutVersion}, {"columns", list}}.dump();
}

std::optional<std::vector<StoredColumn>> decode(std::string_view stored) {
    // The false turns exceptions off: unparsable text gives a discarded value, which fails the
    // object test below.
    const nlohmann::json document = nlohmann::json::parse(stored, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto version = document.find("version");
    const auto list = document.find("columns");
    if (version == document.end() || *version != layoutVersion || list == document.end() || !list->is_array()) {
        return std::nullopt;
    }
    std::vector<StoredColumn> columns;
    for (const nlohmann::json& entry : *list) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) return std::nullopt;
        StoredColumn column{entry["id"].get<std::string>(), std::nullopt, std::nullopt};
        if (entry.contains("shown") && entry["shown"].is_boolean()) column.shown = entry["shown"].get<bool>();
        if (entry.contains("width") && entry["width"].is_number()) column.width = entry["width"].get<double>();
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace sentora::TableColumns
