/*
 * Turns a destination into text and gives it its JSON form and hash. The stored text feeds a
 * readable form with Unicode names, which in turn feeds the label shown to the user; Any alone
 * gets a localized label.
 */
#include "rules/RemoteMatcher.h"

#include "foundation/Hashing.h"
#include "foundation/Localization.h"
#include "hosts/IDNA.h"
#include "json/FieldCoding.h"

namespace tolva {

std::string RemoteMatcher::displayText() const {
    switch (kind()) {
        case Kind::any: return localized("Any server");
        case Kind::domain: return "*." + readableText();
        case Kind::host:
        case Kind::ip:
        case Kind::cidr: break;
    }
    return readableText();
}

std::string RemoteMatcher::readableText() const {
    // Only names can hold encoded labels; addresses, ranges and the empty text of Any are returned
    // unchanged.
    const bool named = kind() == Kind::host || kind() == Kind::domain;
    return named ? IDNA::toUnicode(text()) : text();
}

const std::string& RemoteMatcher::text() const {
    // The function returns a reference, so Any needs a string that outlives the call; the other
    // cases refer into the matcher itself and last no longer than it does.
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

namespace {

// A case's text is its one unnamed field.
constexpr auto remoteCases =
    JSON::cases<RemoteMatcher>(JSON::caseOf<RemoteMatcher::Any>(),
                               JSON::caseOf<RemoteMatcher::Host>(JSON::field("_0", &RemoteMatcher::Host::name)),
                               JSON::caseOf<RemoteMatcher::Domain>(JSON::field("_0", &RemoteMatcher::Domain::name)),
                               JSON::caseOf<RemoteMatcher::IP>(JSON::field("_0", &RemoteMatcher::IP::address)),
                               JSON::caseOf<RemoteMatcher::Range>(JSON::field("_0", &RemoteMatcher::Range::range)));

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::RemoteMatcher, remoteCases);

std::size_t std::hash<tolva::RemoteMatcher>::operator()(const tolva::RemoteMatcher& remote) const noexcept {
    // A host and a domain may share a text, such as example.com, so the kind starts the seed to
    // set them apart.
    std::size_t seed = static_cast<std::size_t>(remote.kind());
    tolva::hashCombine(seed, remote.text());
    return seed;
}
