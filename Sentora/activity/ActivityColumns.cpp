#include "activity/ActivityColumns.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace sentora::ActivityColumns {

namespace {

constexpr int layoutVersion = 1;

}  // namespace

const std::array<Spec, 14>& all() {
    using C = Column;
    static const std::array<Spec, 14> columns = {{
        // Wide enough at first for a weekday and a time ("Wed 15:33") in the table's font.
        {C::time, "Time", "time", true, 56, 84, 90, true},
        {C::app, "App", "app", true, 130, 190, std::nullopt, true},
        {C::destination, "Destination", "destination", true, 150, 260, std::nullopt, true},
        {C::country, "Country", "country", true, 100, 130, std::nullopt, true},
        {C::verdict, "Verdict", "verdict", true, 84, 90, 110, true},
        {C::heartbeat, "Last minute", "heartbeat", false, 90, 96, 120, true},
        {C::blockedBy, "Blocked by", "blockedBy", false, 120, 220, std::nullopt, true},
        {C::dns, "DNS name", "dns", true, 110, 180, std::nullopt, false},
        {C::ip, "IP", "ip", true, 90, 130, std::nullopt, false},
        {C::port, "Port", "port", true, 70, 80, std::nullopt, false},
        {C::category, "Category", "category", true, 70, 90, std::nullopt, false},
        {C::in, "\u2193 In", "in", true, 64, 80, std::nullopt, false},
        {C::out, "\u2191 Out", "out", true, 64, 80, std::nullopt, false},
        {C::open, "Open", "open", true, 44, 50, std::nullopt, false},
    }};
    return columns;
}

const Spec& spec(Column column) { return all()[static_cast<std::size_t>(column)]; }

std::optional<Column> columnNamed(std::string_view identifier) {
    for (const Spec& s : all()) {
        if (identifier == s.identifier) return s.column;
    }
    return std::nullopt;
}

Layout Layout::defaults() {
    Layout layout;
    for (const Spec& s : all()) {
        layout.order.push_back(s.column);
        layout.shown[s.column] = s.shownAtFirst;
        layout.widths[s.column] = s.idealWidth;
    }
    return layout;
}

std::vector<Column> Layout::visible() const {
    std::vector<Column> columns;
    for (Column column : order) {
        if (shown.at(column)) columns.push_back(column);
    }
    return columns;
}

double Layout::width(Column column) const { return widths.at(column); }

void Layout::setShown(Column column, bool show) { shown[column] = show; }

void Layout::move(Column column, std::size_t position) {
    std::erase(order, column);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(position, order.size())), column);
}

void Layout::resize(Column column, double width) {
    const Spec& s = spec(column);
    widths[column] = std::clamp(width, s.minWidth, s.maxWidth.value_or(std::max(width, s.minWidth)));
}

std::map<Column, double> Layout::fitted(double available) const {
    // Columns of a bounded width (a time, a verdict, a minute's strip) read whole only at their
    // width: the open-ended ones give up the room.
    const auto flexible = [](Column column) { return !spec(column).maxWidth; };
    std::map<Column, double> result;
    double total = 0;
    double spare = 0;
    for (Column column : visible()) {
        result[column] = width(column);
        total += width(column);
        if (flexible(column)) spare += width(column) - spec(column).minWidth;
    }
    if (total <= available || spare <= 0) return result;
    const double share = std::min(1.0, (total - available) / spare);
    for (auto& [column, narrowed] : result) {
        if (flexible(column)) narrowed -= (narrowed - spec(column).minWidth) * share;
    }
    return result;
}

std::string Layout::encoded() const {
    nlohmann::json columns = nlohmann::json::array();
    for (Column column : order) {
        columns.push_back({{"id", spec(column).identifier}, {"shown", shown.at(column)}, {"width", widths.at(column)}});
    }
    return nlohmann::json{{"version", layoutVersion}, {"columns", columns}}.dump();
}

std::optional<Layout> Layout::decoded(std::string_view stored) {
    const nlohmann::json document = nlohmann::json::parse(stored, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto version = document.find("version");
    const auto columns = document.find("columns");
    if (version == document.end() || *version != layoutVersion || columns == document.end() || !columns->is_array()) {
        return std::nullopt;
    }
    Layout layout = defaults();
    std::vector<Column> order;
    for (const nlohmann::json& entry : *columns) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) return std::nullopt;
        const auto column = columnNamed(entry["id"].get<std::string>());
        if (!column || std::ranges::find(order, *column) != order.end()) continue;
        order.push_back(*column);
        if (entry.contains("shown") && entry["shown"].is_boolean()) layout.shown[*column] = entry["shown"].get<bool>();
        if (entry.contains("width") && entry["width"].is_number()) layout.resize(*column, entry["width"].get<double>());
    }
    // Columns the stored arrangement does not know go after the ones it places.
    for (Column column : layout.order) {
        if (std::ranges::find(order, column) == order.end()) order.push_back(column);
    }
    layout.order = std::move(order);
    return layout;
}

}  // namespace sentora::ActivityColumns
