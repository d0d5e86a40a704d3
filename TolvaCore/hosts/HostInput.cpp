#include "hosts/HostInput.h"

#include "foundation/Unicode.h"

namespace tolva::HostInput {

std::string normalizedHost(std::string_view host) {
    std::string normalized = unicode::lowercased(host);
    while (!normalized.empty() && normalized.back() == '.') normalized.pop_back();
    return normalized;
}

}  // namespace tolva::HostInput
