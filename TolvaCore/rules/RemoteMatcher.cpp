#include "rules/RemoteMatcher.h"

#include "foundation/Hashing.h"
#include "json/JSONCoding.h"

namespace tolva {
namespace {

constexpr std::string_view caseNames[] = {"any", "host", "domain", "ip", "cidr"};

}  // namespace

const std::string& RemoteMatcher::text() const {
    static const std::string none;
    return std::visit(
        [](const auto& c) -> const std::string& {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Any>)
                return none;
            else if constexpr (std::is_same_v<C, Host> || std::is_same_v<C, Domain>)
                return c.name;
            else if constexpr (std::is_same_v<C, IP>)
                return c.address;
            else
                return c.range;
        },
        case_);
}

JSON::Value JSON::Coding<RemoteMatcher>::encode(const RemoteMatcher& remote) {
    const auto name = caseNames[static_cast<std::size_t>(remote.kind())];
    if (remote.kind() == RemoteMatcher::Kind::any) return writeCase(name);
    return writeCase(name, ObjectWriter().set("_0", remote.text()).take());
}

std::expected<RemoteMatcher, JSON::Error> JSON::Coding<RemoteMatcher>::decode(const Value& value) {
    return decoding([&] {
        const CaseReader found = readSingleCase(value, {"any", "host", "domain", "ip", "cidr"});
        if (found.name == "any") return RemoteMatcher::any();
        auto text = found.payload.required<std::string>("_0");
        if (found.name == "host") return RemoteMatcher::host(std::move(text));
        if (found.name == "domain") return RemoteMatcher::domain(std::move(text));
        if (found.name == "ip") return RemoteMatcher::ip(std::move(text));
        return RemoteMatcher::cidr(std::move(text));
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::RemoteMatcher);

std::size_t std::hash<tolva::RemoteMatcher>::operator()(const tolva::RemoteMatcher& remote) const noexcept {
    std::size_t seed = static_cast<std::size_t>(remote.kind());
    tolva::hashCombine(seed, remote.text());
    return seed;
}
