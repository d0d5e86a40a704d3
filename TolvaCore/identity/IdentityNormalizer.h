#pragma once

#include <string>
#include <string_view>
#include <vector>

// Folding rules that let an updated program keep its app key: helper bundles fold into their
// parent app; version, build-hash and simulator-device folders in paths fold into "*".
namespace tolva::IdentityNormalizer {

std::string normalizedPath(std::string_view path);
// The signing identifier without a helper suffix: a prefix of `signingID`.
std::string_view parentBundleKey(std::string_view signingID);

// The components before `index` join to a package manager's prefix (/opt/homebrew,
// /usr/local, /home/linuxbrew/.linuxbrew, or any path ending in /homebrew).
bool isPackageManagerPrefix(const std::vector<std::string>& components, std::size_t index);
// "20.1.0", "v2.0", "1.2.3-beta+7": two or more numeric dot-separated pieces.
bool isVersionComponent(std::string_view component);
// Exactly the 36-character text form of a UUID, either case.
bool isUUIDString(std::string_view component);

}  // namespace tolva::IdentityNormalizer
