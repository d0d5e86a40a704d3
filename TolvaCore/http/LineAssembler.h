#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tolva {

// Cuts a body that arrives in pieces into the lines that text::forEachNonEmptyLine finds in a
// whole text: LF, CR, CR LF, VT, FF, NEL, LS and PS end a line, and empty lines are dropped.
class LineAssembler {
public:
    // A line may not grow without end when a server never sends a line break.
    static constexpr std::size_t defaultMaxLineBytes = 1u << 20;

    // Called with each line; returning false stops the assembler.
    using Visit = std::function<bool(std::string_view line)>;

    explicit LineAssembler(std::size_t maxLineBytes = defaultMaxLineBytes) : maxLineBytes_(maxLineBytes) {}

    // Adds the next bytes and visits every line they complete, in order. False when a visit
    // stopped or the unfinished line has grown beyond the limit.
    bool append(std::span<const std::uint8_t> bytes, const Visit& visit);
    // Visits the last line, which has no line break after it.
    bool finish(const Visit& visit);

    bool lineTooLong() const { return lineTooLong_; }

private:
    bool visitLines(std::string_view text, const Visit& visit);

    std::size_t maxLineBytes_;
    std::string pending_;
    bool lineTooLong_ = false;
};

}  // namespace tolva
