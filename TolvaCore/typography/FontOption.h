#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "typography/ScriptGroup.h"
#include "typography/TextRole.h"

namespace tolva {

// One display font the user can choose: the scripts it sets, the roles it is offered for, and its
// registered faces by weight (PostScript names; none for the system font).
struct FontOption {
    std::string id;    // stable; stored in the settings
    std::string name;  // shown to the user
    std::set<ScriptGroup> scripts;
    std::set<TextRole> roles;
    std::map<int, std::string> faces;

    bool isSystem() const { return faces.empty(); }
    // The face whose weight is nearest; the heavier of two equally near. Nothing for the system
    // font.
    std::optional<std::string> face(int nearestWeight) const;

    friend bool operator==(const FontOption&, const FontOption&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::FontOption> {
    std::size_t operator()(const tolva::FontOption& option) const noexcept;
};
