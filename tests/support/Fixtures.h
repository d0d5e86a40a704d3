#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>
#include "TestPaths.h"

namespace tolva::testing {

// The bytes of a file under tests/fixtures/ (path relative to that folder). A missing fixture
// throws, which fails the test that asked for it.
inline std::vector<std::uint8_t> fixtureBytes(const std::string& relativePath) {
    std::ifstream file(std::string(TOLVA_TEST_FIXTURES) + "/" + relativePath, std::ios::binary);
    if (!file) throw std::runtime_error("missing fixture " + relativePath);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::string fixtureText(const std::string& relativePath) {
    const auto bytes = fixtureBytes(relativePath);
    return {bytes.begin(), bytes.end()};
}

}  // namespace tolva::testing
