#pragma once

#include <string>
#include <string_view>

// The whole-website part of a host name: the registered label plus its public suffix. Knows a
// fixed list of two-label suffixes, no public-suffix database.
namespace tolva::DomainName {

// "a.b.example.com" gives "example.com"; "x.bbc.co.uk" gives "bbc.co.uk". Fewer than three
// labels come back unchanged. Exact and case-sensitive: callers lower-case first.
std::string registrable(std::string_view host);

// The domain a "whole website" answer covers: `registrable` of the host lower-cased, with empty
// labels (leading, trailing or doubled dots) dropped. Address literals get no special treatment
// here; callers that offer a whole-website choice leave them out.
std::string registrableDomain(std::string_view host);

}  // namespace tolva::DomainName
