/*
 * Supplies the catalogue's address and reduces its JSON bytes to a set of CVE ids; fetching is
 * left to the caller.
 */
#include "threats/CISAKEV.h"

#include "json/JSONDocument.h"

namespace tolva::CISAKEV {

const URL& feedURL() {
    static const URL url =
        URL::fixed("https://www.cisa.gov/sites/default/files/feeds/known_exploited_vulnerabilities.json");
    return url;
}

std::set<std::string> parse(std::span<const std::uint8_t> bytes) {
    const auto document = JSON::parse(bytes);
    if (!document) return {};
    const JSON::Value* vulnerabilities = JSON::member(*document, "vulnerabilities");
    if (!vulnerabilities || !JSON::isArrayOfObjects(*vulnerabilities)) return {};
    std::set<std::string> ids;
    for (const auto& element : *vulnerabilities) {
        // An entry that yields no id is skipped and the rest still count; a repeated id is kept
        // once.
        if (auto id = JSON::stringMember(element, "cveID")) ids.insert(std::move(*id));
    }
    return ids;
}

}  // namespace tolva::CISAKEV
