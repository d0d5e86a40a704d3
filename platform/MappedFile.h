#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace tolva::platform {

// A whole file mapped read-only into memory: pages are read when first touched, never copied
// into the heap. Copies share one mapping, which is released with the last of them.
class MappedFile {
public:
    // The file at `path`, or the error of opening, sizing or mapping it. An empty file maps to
    // an empty span.
    static std::expected<MappedFile, std::error_code> open(const std::filesystem::path& path);

    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    struct Mapping;
    MappedFile(std::shared_ptr<const Mapping> mapping, std::span<const std::uint8_t> bytes)
        : mapping_(std::move(mapping)), bytes_(bytes) {}

    std::shared_ptr<const Mapping> mapping_;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace tolva::platform
