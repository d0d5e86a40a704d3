#include "hosts/DomainName.h"

#include <algorithm>
#include <array>

#include "foundation/Text.h"

namespace tolva::DomainName {

std::string registrable(std::string_view host) {
    static constexpr std::array<std::string_view, 8> twoLabelSuffixes = {"co.uk", "com.au", "co.jp",  "com.br",
                                                                         "co.nz", "org.uk", "gov.uk", "ac.uk"};

    const auto labels = text::splitDroppingEmpty(host, ".");
    const std::size_t n = labels.size();
    if (n < 3) return std::string(host);
    const std::string lastTwo = labels[n - 2] + "." + labels[n - 1];
    if (std::ranges::find(twoLabelSuffixes, lastTwo) != twoLabelSuffixes.end()) return labels[n - 3] + "." + lastTwo;
    return lastTwo;
}

}  // namespace tolva::DomainName
