/*
 * Answers for a service without findings, vulnerable apps or a keyring, kept out of the header
 * because that only forward-declares Finding and AppVulns.
 */
#include "intel/IntelService.h"

#include "foundation/Localization.h"
#include "intel/AppVulns.h"
#include "intel/Finding.h"

namespace sentora {

std::vector<Finding> IntelService::findings(std::size_t limit) {
    (void)limit;
    return {};
}

std::vector<AppVulns> IntelService::vulnerableApps() const { return {}; }

std::expected<void, std::string> IntelService::setSafeBrowsingKey(const std::string& key) {
    (void)key;
    return std::unexpected(tolva::localized("Sentora can't keep a key here."));
}

}  // namespace sentora
