/*
 * Builds the path of a service's socket from a checked name and a folder, which comes from the
 * environment or the default. Names and paths that do not qualify come back as an error and are
 * not altered to fit.
 */
#include "LinkAddress.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tolva::platform {
namespace {

bool isServiceNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

std::unexpected<LinkError> invalid(std::string why) {
    return std::unexpected(LinkError{LinkError::Code::invalidAddress, std::move(why)});
}

}  // namespace

std::expected<std::filesystem::path, LinkError> LinkAddress::forService(std::string_view serviceName) {
    const char* override = std::getenv(directoryVariable);
    // A variable that is set but empty counts as unset.
    return forService(
        serviceName, override && *override ? std::filesystem::path(override) : std::filesystem::path(defaultDirectory));
}

std::expected<std::filesystem::path, LinkError> LinkAddress::forService(std::string_view serviceName,
                                                                        const std::filesystem::path& directory) {
    // Refusing a leading dot rules out "." and "..", and the character set has no "/".
    if (serviceName.empty() || serviceName.front() == '.' ||
        !std::ranges::all_of(serviceName, isServiceNameCharacter)) {
        return invalid("\"" + std::string(serviceName) + "\" is not a usable service name");
    }
    auto path = directory / (std::string(serviceName) + ".sock");
    // Counted in bytes. In /run/tolva the folder, the slash and ".sock" take 16, which leaves 91
    // for the name.
    if (path.native().size() > maxPathLength) {
        return invalid("the socket path " + path.string() + " is longer than " + std::to_string(maxPathLength) +
                       " bytes");
    }
    return path;
}

}  // namespace tolva::platform
