/*
 * Assembles length-prefixed frames from input cut at arbitrary points. The prefix is gathered
 * first, then the body, and the state of both lasts between calls. A finished body goes to
 * finishBody, which decodes it or turns it into a Refusal. The caller repeats next with the same
 * span until it gives nothing.
 */
#include "LinkFrameReader.h"

#include <algorithm>
#include <string>

namespace tolva::platform {
namespace {

// Enough of a body to read a call's id.
constexpr std::size_t callHeadSize = 9;

}  // namespace

std::optional<LinkFrameReader::Piece> LinkFrameReader::next(std::span<const std::uint8_t>& bytes) {
    // With the input used up, one more pass is still needed to finish a complete body, including
    // an empty one whose prefix ended the input.
    while (!bytes.empty() || (inBody_ && bodyHave_ == bodyLength_)) {
        if (!inBody_) {
            const auto n = std::min(bytes.size(), prefix_.size() - prefixHave_);
            std::copy_n(bytes.begin(), n, prefix_.begin() + static_cast<std::ptrdiff_t>(prefixHave_));
            prefixHave_ += n;
            bytes = bytes.subspan(n);
            if (prefixHave_ < prefix_.size()) return std::nullopt;
            prefixHave_ = 0;
            inBody_ = true;
            bodyLength_ = LinkFrame::bodyLength(prefix_);
            bodyHave_ = 0;
            // The body grows with the bytes that come: a peer that announces a large frame and
            // sends little holds little of this process's memory.
            body_.clear();
            continue;
        }
        if (bodyHave_ == bodyLength_) return finishBody();
        const auto n = std::min<std::size_t>(bytes.size(), bodyLength_ - bodyHave_);
        // With limit 100, length 500 and 4 bytes had, 20 new bytes keep 5; once 24 are had, none
        // are kept. The inner min stops the unsigned subtraction from wrapping.
        const auto kept = bodyLength_ <= bodyLimit_ ? n : std::min(n, callHeadSize - std::min(callHeadSize, bodyHave_));
        body_.insert(body_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
        // Counts skipped bytes too, so body_ may be shorter.
        bodyHave_ += n;
        bytes = bytes.subspan(n);
    }
    return std::nullopt;
}

std::optional<LinkFrameReader::Piece> LinkFrameReader::finishBody() {
    inBody_ = false;
    if (bodyLength_ > bodyLimit_) {
        return Refusal{
            LinkError{LinkError::Code::frameTooLarge, "a frame of " + std::to_string(bodyLength_) +
                                                          " bytes exceeds the limit of " + std::to_string(bodyLimit_)},
            bodyLength_, LinkFrame::callIdOfCall(body_)};
    }
    auto frame = LinkFrame::decode(body_, bodyLimit_);
    if (!frame) return Refusal{frame.error(), bodyLength_, LinkFrame::callIdOfCall(body_)};
    return std::move(*frame);
}

}  // namespace tolva::platform
