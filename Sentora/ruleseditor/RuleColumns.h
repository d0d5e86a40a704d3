#pragma once

#include <span>

#include "kit/TableColumns.h"

// The Rules page's expert table: a column for every technical property of a rule.
namespace sentora::RuleColumns {

enum class Column {
    on,
    quick,
    action,
    app,
    remote,
    dns,
    port,
    direction,
    lifetime,
    profile,
    group,
    hits,
    lastUsed,
    note
};

using Spec = TableColumns::Spec;

// In the order of `Column`; all shown at first.
std::span<const Spec> all();

// The user's arrangement of them, for as long as the page lives; `Layout::spec` and
// `Layout::columnNamed` look columns up.
using Layout = TableColumns::Layout<Column, &all>;

}  // namespace sentora::RuleColumns
