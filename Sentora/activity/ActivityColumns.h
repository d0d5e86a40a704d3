#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "kit/TableColumns.h"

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

using Spec = TableColumns::Spec;

// In the order of `Column`.
std::span<const Spec> all();
const Spec& spec(Column column);
std::optional<Column> columnNamed(std::string_view identifier);

// Which columns show, in what order and how wide; stored as a versioned JSON document keyed by
// the columns' identifiers.
using Layout = TableColumns::Layout<Column, &all>;

}  // namespace sentora::ActivityColumns
