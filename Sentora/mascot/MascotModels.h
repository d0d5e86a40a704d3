#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace sentora::mascot {

struct ModelRow {
    std::string_view picture;  // the mascot picture's name
    std::string_view model;    // its 3D figure's name
};

// Every mascot picture that has a 3D figure. Other pictures are always shown flat.
std::span<const ModelRow> modelRows();
std::optional<std::string_view> modelFor(std::string_view picture);

// The figure a stage shows for `picture`, or nothing for the flat picture: nothing for a still
// picture, when 3D figures are turned off, for a picture without a figure, and for a figure that
// already failed to load in this stage.
std::optional<std::string> chooseModel(std::string_view picture, bool snapshotMode, bool figuresDisabled,
                                       const std::set<std::string, std::less<>>& failed);

}  // namespace sentora::mascot
