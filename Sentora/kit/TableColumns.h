#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The columns of a table whose header the user arranges: which show, in what order, how wide.
// A table names its columns by an enumeration whose values count up from zero in the order of
// its table of specs.
namespace sentora::TableColumns {

struct Spec {
    const char* title;
    const char* identifier;  // the name the arrangement is stored under
    bool sortable;
    double minWidth;
    double idealWidth;
    std::optional<double> maxWidth;  // none: open-ended
    bool shownAtFirst;
};

// One column of a stored arrangement, by identifier.
struct StoredColumn {
    std::string identifier;
    std::optional<bool> shown;
    std::optional<double> width;
};
// A versioned JSON document of the columns in order.
std::string encode(std::span<const StoredColumn> columns);
// Nothing when it is empty, not JSON, of another version or not an arrangement.
std::optional<std::vector<StoredColumn>> decode(std::string_view stored);

// `Specs()` lists the table's columns in the order of `Column`'s values.
template <class Column, std::span<const Spec> (*Specs)()>
struct Layout {
    std::vector<Column> order;  // every column once
    std::map<Column, bool> shown;
    std::map<Column, double> widths;

    static const Spec& spec(Column column) { return Specs()[static_cast<std::size_t>(column)]; }
    static std::optional<Column> columnNamed(std::string_view identifier) {
        const auto specs = Specs();
        for (std::size_t i = 0; i < specs.size(); ++i) {
            if (identifier == specs[i].identifier) return static_cast<Column>(i);
        }
        return std::nullopt;
    }

    static Layout defaults() {
        Layout layout;
        const auto specs = Specs();
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const auto column = static_cast<Column>(i);
            layout.order.push_back(column);
            layout.shown[column] = specs[i].shownAtFirst;
            layout.widths[column] = specs[i].idealWidth;
        }
        return layout;
    }

    // The shown columns, in order.
    std::vector<Column> visible() const {
        std::vector<Column> columns;
        for (Column column : order) {
            if (shown.at(column)) columns.push_back(column);
        }
        return columns;
    }
    double width(Column column) const { return widths.at(column); }

    void setShown(Column column, bool show) { shown[column] = show; }
    // Moves `column` to `position` among all columns.
    void move(Column column, std::size_t position) {
        std::erase(order, column);
        order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(position, order.size())), column);
    }
    // Clamped to the column's limits.
    void resize(Column column, double width) {
        const Spec& s = spec(column);
        widths[column] = std::clamp(width, s.minWidth, s.maxWidth.value_or(std::max(width, s.minWidth)));
    }

    // The same for a column named by its identifier, as the header names it; false for an
    // identifier no column has (or a negative position).
    bool showNamed(std::string_view identifier, bool show) {
        const auto column = columnNamed(identifier);
        if (column) setShown(*column, show);
        return column.has_value();
    }
    bool moveNamed(std::string_view identifier, int position) {
        const auto column = columnNamed(identifier);
        if (column && position >= 0) move(*column, static_cast<std::size_t>(position));
        return column && position >= 0;
    }
    bool resizeNamed(std::string_view identifier, double width) {
        const auto column = columnNamed(identifier);
        if (column) resize(*column, width);
        return column.has_value();
    }

    // The shown columns' widths in `available` room: as set when they fit, else each open-ended
    // column narrowed in proportion to what it has above its least width, so the columns of a
    // bounded width stay whole; beyond that the table scrolls.
    std::map<Column, double> fitted(double available) const {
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

    std::string encoded() const {
        std::vector<StoredColumn> columns;
        for (Column column : order) columns.push_back({spec(column).identifier, shown.at(column), widths.at(column)});
        return encode(columns);
    }
    // The stored arrangement; nothing when it is not one. Unknown identifiers are dropped; columns
    // it misses keep their defaults and go after the ones it places.
    static std::optional<Layout> decoded(std::string_view stored) {
        const auto columns = decode(stored);
        if (!columns) return std::nullopt;
        Layout layout = defaults();
        std::vector<Column> placed;
        for (const StoredColumn& entry : *columns) {
            const auto column = columnNamed(entry.identifier);
            if (!column || std::ranges::find(placed, *column) != placed.end()) continue;
            placed.push_back(*column);
            if (entry.shown) layout.shown[*column] = *entry.shown;
            if (entry.width) layout.resize(*column, *entry.width);
        }
        for (Column column : layout.order) {
            if (std::ranges::find(placed, column) == placed.end()) placed.push_back(column);
        }
        layout.order = std::move(placed);
        return layout;
    }

    friend bool operator==(const Layout&, const Layout&) = default;
};

}  // namespace sentora::TableColumns
