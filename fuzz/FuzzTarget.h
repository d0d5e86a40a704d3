#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Every harness defines this entry point (the one libFuzzer and AFL++'s drivers call): it feeds
// one input to a parser of outside bytes. A crash, a sanitizer report or an abort is a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// A harness with work to do once, before any input (tables built, patterns compiled), defines
// this too. The driver calls it before the fork server starts, so no forked child repeats that
// work while an input is timed.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace tolva::fuzz {

inline std::span<const std::uint8_t> bytes(const std::uint8_t* data, std::size_t size) { return {data, size}; }
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Stops the process when a property that must hold for every input does not.
void require(bool condition, const char* what);

}  // namespace tolva::fuzz
