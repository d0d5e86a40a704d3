/*
 * Splits the first bytes of a plain-HTTP flow into request line, headers and body. parse finds the
 * blank line that ends the head, repairs the head as UTF-8 and cuts it into lines. A request line
 * that does not fit rejects the whole input, while a header line without a colon is just skipped.
 */
#include "inspection/HTTPRequest.h"

#include <algorithm>

#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

constexpr std::size_t minimumLength = 16;
constexpr std::string_view headEnd = "\r\n\r\n";
constexpr std::string_view lineBreak = "\r\n";

// Gives at least one line, even for an empty head, so parse may call front(). The views point into
// `head`, which must outlive them.
std::vector<std::string_view> lines(std::string_view head) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = head.find(lineBreak, start);
        result.push_back(head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return result;
        start = end + lineBreak.size();
    }
}

bool isKnownMethod(std::string_view method) {
    return std::ranges::find(HTTPRequest::knownMethods, method) != HTTPRequest::knownMethods.end();
}

std::vector<std::string> headerTexts(const HTTPRequest& request) {
    std::vector<std::string> texts;
    for (const auto& header : request.headers) texts.push_back(header.name + ":" + header.value);
    return texts;
}

}  // namespace

std::optional<HTTPRequest> HTTPRequest::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < minimumLength) return std::nullopt;
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t headLength = raw.find(headEnd);
    if (headLength == std::string_view::npos) return std::nullopt;

    // Repairing can change the length of the text, so the body is located below by headLength,
    // counted in the raw bytes.
    const std::string head = unicode::repairingUTF8(raw.substr(0, headLength));
    const auto headLines = lines(head);
    // Repeated spaces between the parts are tolerated, but a space inside the target makes four
    // pieces and fails.
    const auto requestLine = text::splitDroppingEmpty(headLines.front(), " ");
    if (requestLine.size() != 3 || !isKnownMethod(requestLine[0]) || !requestLine[2].starts_with("HTTP/1")) {
        return std::nullopt;
    }

    HTTPRequest request{.method = requestLine[0], .path = requestLine[1], .version = requestLine[2]};
    for (std::size_t i = 1; i < headLines.size(); ++i) {
        const std::string_view line = headLines[i];
        // Only the first colon separates: "Host: a.example:8080" keeps "a.example:8080" as its
        // value.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        request.headers.push_back({std::string(unicode::trimmingSpaces(line.substr(0, colon))),
                                   std::string(unicode::trimmingSpaces(line.substr(colon + 1)))});
    }
    request.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headLength + headEnd.size()), bytes.end());
    return request;
}

// A header with an empty value gives an empty view, not nothing.
std::optional<std::string_view> HTTPRequest::header(std::string_view name) const {
    for (const auto& header : headers) {
        if (text::equalsIgnoringASCIICase(header.name, name)) return header.value;
    }
    return std::nullopt;
}

// Header order and letter case count here, unlike in header().
bool operator==(const HTTPRequest& a, const HTTPRequest& b) {
    return a.method == b.method && a.path == b.path && a.version == b.version && a.body == b.body &&
           headerTexts(a) == headerTexts(b);
}

}  // namespace tolva
