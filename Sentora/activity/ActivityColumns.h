#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Activity table's fourteen columns and the user's arrangement of them.
namespace sentora::ActivityColumns {

enum class Column {
    time,
    app,
    destination,
    country,
    verdict,
    heartbeat,
    blockedBy,
    dns,
    ip,
    port,
    category,
    in,
    out,
    open
};

struct Spec {
    Column column;
    const char* title;
    const char* identifier;  // the name the arrangement is stored under
    bool sortable;
    double minWidth;
    double idealWidth;
    std::optional<double> maxWidth;
    bool shownAtFirst;
};

const std::array<Spec, 14>& all();
const Spec& spec(Column column);
std::optional<Column> columnNamed(std::string_view identifier);

// Which columns show, in what order and how wide. Widths are clamped to each column's limits.
struct Layout {
    std::vector<Column> order;  // every column once
    std::map<Column, bool> shown;
    std::map<Column, double> widths;

    static Layout defaults();
    // The shown columns, in order.
    std::vector<Column> visible() const;
    double width(Column column) const;

    void setShown(Column column, bool show);
    // Moves `column` to `position` among all columns.
    void move(Column column, std::size_t position);
    void resize(Column column, double width);
    // The shown columns' widths in `available` room: as set when they fit, else each open-ended
    // column (app, destination, country, …) narrowed in proportion to what it has above its least
    // width, so the verdict stays in view; beyond that the table scrolls.
    std::map<Column, double> fitted(double available) const;

    // A versioned JSON document keyed by the columns' identifiers.
    std::string encoded() const;
    // The stored arrangement; nothing when it is empty, not JSON, of another version or not a
    // column arrangement. Unknown identifiers are dropped; columns it misses keep their defaults.
    static std::optional<Layout> decoded(std::string_view stored);

    friend bool operator==(const Layout&, const Layout&) = default;
};

}  // namespace sentora::ActivityColumns
