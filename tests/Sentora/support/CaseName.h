#pragma once

#include <gtest/gtest.h>

#include <string>

namespace sentora {

// Names each case of a parameterised table after its `name` field: the name stays the same from
// run to run, and --gtest_filter and CTest can pick the case by it.
inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };

}  // namespace sentora
