/*
 * Buffers bytes in `pending_` and visits lines only up to the last break, so a line split between
 * pieces is joined first. Call `append` for each piece, then `finish` for what is left.
 */
#include "http/LineAssembler.h"

#include "foundation/Text.h"

namespace tolva {
namespace {

// Where the text after the last line break starts (0 when there is no break). Breaks end at or
// after `from`: the text before it was searched already.
std::size_t endOfLastBreak(std::string_view text, std::size_t from) {
    for (std::size_t i = text.size(); i > from; --i) {
        const auto c = static_cast<unsigned char>(text[i - 1]);
        if (c == '\n' || c == '\r' || c == '\v' || c == '\f') return i;
        // Reaches back past `from`, so a U+2028 whose first two bytes came with the previous piece
        // is found when its third arrives.
        const std::string_view before = text.substr(0, i);
        if (before.ends_with("\u0085") || before.ends_with("\u2028") || before.ends_with("\u2029")) return i;
    }
    return 0;
}

}  // namespace

bool LineAssembler::visitLines(std::string_view text, const Visit& visit) {
    bool goOn = true;
    text::forEachNonEmptyLine(text, [&](std::string_view line) {
        // The walk over the lines cannot be ended from here, so lines after a false are skipped.
        if (goOn) goOn = visit(line);
    });
    return goOn;
}

bool LineAssembler::append(std::span<const std::uint8_t> bytes, const Visit& visit) {
    const std::size_t searched = pending_.size();
    pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t complete = endOfLastBreak(pending_, searched);
    if (complete > 0) {
        const bool goOn = visitLines(std::string_view(pending_).substr(0, complete), visit);
        // Done before the stop is reported, so visited lines do not come up again.
        pending_.erase(0, complete);
        if (!goOn) return false;
    }
    if (pending_.size() > maxLineBytes_) {
        lineTooLong_ = true;
        return false;
    }
    return true;
}

bool LineAssembler::finish(const Visit& visit) {
    const std::string last = std::move(pending_);
    pending_.clear();
    return visitLines(last, visit);
}

}  // namespace tolva
