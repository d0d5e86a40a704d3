#pragma once

#include <optional>
#include <set>
#include <span>

#include "foundation/UUID.h"

namespace sentora {

// The Rules page's selected rules. It may hold rules the search or the filters hide, and loses
// ids only when they are deleted.
class RuleSelection {
public:
    // How a row was clicked: plainly, with Ctrl held (Ctrl wins over Shift), or with Shift held.
    enum class Click { plain, toggle, extend };

    // `rows` are the ids of every listed row, top to bottom.
    // - toggle: the row joins or leaves the selection and becomes the anchor;
    // - extend, with the anchor and the row both listed: exactly the run between them, both ends
    //   included, is selected and the anchor stays;
    // - otherwise: the row alone is selected, or nothing when it already was the only one; it
    //   becomes the anchor.
    void click(const tolva::UUID& id, Click kind, std::span<const tolva::UUID> rows);
    // The ids a confirmed delete removed.
    void remove(const std::set<tolva::UUID>& ids);

    const std::set<tolva::UUID>& ids() const { return ids_; }
    bool contains(const tolva::UUID& id) const { return ids_.contains(id); }
    bool empty() const { return ids_.empty(); }
    std::size_t size() const { return ids_.size(); }
    const std::optional<tolva::UUID>& anchor() const { return anchor_; }

private:
    std::set<tolva::UUID> ids_;
    std::optional<tolva::UUID> anchor_;
};

}  // namespace sentora
