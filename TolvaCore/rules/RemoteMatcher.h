#pragma once

#include <string>
#include <variant>

#include "foundation/RawValue.h"
#include "json/JSON.h"

namespace tolva {

// The destination a rule applies to. The text is kept as written; the rule engine lower-cases
// names and parses addresses when it compiles rules.
class RemoteMatcher {
public:
    struct Any {
        friend bool operator==(const Any&, const Any&) = default;
    };
    struct Host {
        std::string name;
        friend bool operator==(const Host&, const Host&) = default;
    };
    // A domain and every name below it.
    struct Domain {
        std::string name;
        friend bool operator==(const Domain&, const Domain&) = default;
    };
    struct IP {
        std::string address;
        friend bool operator==(const IP&, const IP&) = default;
    };
    // Address, "/", prefix length.
    struct Range {
        std::string range;
        friend bool operator==(const Range&, const Range&) = default;
    };
    using Case = std::variant<Any, Host, Domain, IP, Range>;
    // Case numbers in declared order (also the variant index).
    enum class Kind { any, host, domain, ip, cidr };

    // Every destination.
    RemoteMatcher() = default;
    explicit RemoteMatcher(Case value) : case_(std::move(value)) {}

    static RemoteMatcher any() { return RemoteMatcher(); }
    static RemoteMatcher host(std::string name) { return RemoteMatcher(Host{std::move(name)}); }
    static RemoteMatcher domain(std::string name) { return RemoteMatcher(Domain{std::move(name)}); }
    static RemoteMatcher ip(std::string address) { return RemoteMatcher(IP{std::move(address)}); }
    static RemoteMatcher cidr(std::string range) { return RemoteMatcher(Range{std::move(range)}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }
    // The name, address or range text; empty for `any`.
    const std::string& text() const;
    // The destination as the user reads it: a domain as "*." and its name, every destination
    // as "Any server", the others as written; names in their Unicode form.
    std::string displayText() const;
    // `text()`, with a name's ASCII-encoded labels ("xn--…") in their Unicode form.
    std::string readableText() const;

    friend bool operator==(const RemoteMatcher&, const RemoteMatcher&) = default;

private:
    Case case_;  // holds Any when default-constructed
};

// The case names, as the JSON form writes them.
template <>
inline constexpr auto enumCases<RemoteMatcher::Kind> = std::to_array<EnumCase<RemoteMatcher::Kind>>({
    {RemoteMatcher::Kind::any, "any"},
    {RemoteMatcher::Kind::host, "host"},
    {RemoteMatcher::Kind::domain, "domain"},
    {RemoteMatcher::Kind::ip, "ip"},
    {RemoteMatcher::Kind::cidr, "cidr"},
});

TOLVA_JSON_DECLARE_CODING(RemoteMatcher);

}  // namespace tolva

template <>
struct std::hash<tolva::RemoteMatcher> {
    std::size_t operator()(const tolva::RemoteMatcher& remote) const noexcept;
};
