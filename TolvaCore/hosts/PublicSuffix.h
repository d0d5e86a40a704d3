#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a "whole website" is: a host's registrable domain by the public-suffix list, the one
// answer to that question for every choice that offers a website.
namespace tolva::PublicSuffix {

// The registrable domain of `host` (case and outer dots ignored): "cdn.example.co.uk" gives
// "example.co.uk", "www.shop.com.cn" gives "shop.com.cn". Nothing for an address literal, an
// empty name, or a name that is itself a public suffix ("com.cn", "localhost"): a website rule
// for any of those would cover what nobody meant.
std::optional<std::string> registrableDomain(std::string_view host);

// Whether `host` (case and outer dots ignored) is itself a suffix of the list, public or private
// ("com", "co.uk", "github.io"): a rule for it would cover every website under it. A single label
// the list does not name ("printer") is not one.
bool isPublicSuffix(std::string_view host);

}  // namespace tolva::PublicSuffix
