#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autopilot/HostConcepts.h"
#include "autopilot/NetworkContext.h"
#include "hosts/Category.h"
#include "net/NetworkTypes.h"
#include "security/SecurityLevel.h"

namespace tolva {

// The sparse feature keys of one flow, held in one buffer: scoring a flow derives them afresh
// every time, and a list of separate strings would cost an allocation per key.
class FeatureKeys {
public:
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    std::vector<std::string> strings() const;

    void reserve(std::size_t keys, std::size_t bytes) {
        ends_.reserve(keys);
        text_.reserve(bytes);
    }

    // Appends one key made of `parts` joined without separators.
    template <class... Parts>
    void add(const Parts&... parts) {
        (text_.append(parts), ...);
        ends_.push_back(text_.size());
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

// What the autopilot knows about one connection waiting for an answer. The text and order of
// its keys are part of the stored model: weights learned under a key must keep their meaning.
struct FlowFeatures {
    std::string appKey;
    std::optional<std::string> teamID;
    bool isPlatformBinary = false;
    bool isSigned = false;
    bool signatureInvalid = false;
    std::optional<std::string> host;
    Category category = Category::unknown;
    std::optional<std::string> brand;    // as the brand catalogue spells it
    std::optional<std::string> country;  // country code
    std::uint16_t port = 0;
    NetProto proto = NetProto::tcp;
    Direction direction = Direction::outbound;
    bool seenBeforeForApp = false;  // the app already talked to this registrable domain
    std::int64_t hour = 0;          // local hour, 0 to 23
    NetworkContext network;
    std::optional<SecurityLevel> mode;  // absent when the caller cannot tell

    // The key of platform code, weighed like any other key.
    static constexpr std::string_view platformBinaryKey = "system-binary";

    // The ordered feature keys; no key appears twice.
    std::vector<std::string> keys() const;
    FeatureKeys keyList() const;
    // The registrable domain of the host; absent without a host and for address literals.
    std::optional<std::string> domain() const;
    // The concepts of the host's words; none without a host.
    HostConceptSet concepts() const;

    friend bool operator==(const FlowFeatures&, const FlowFeatures&) = default;
};

}  // namespace tolva
