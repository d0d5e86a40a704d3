/*
 * Answers both website questions from one public suffix list held by libpsl, after trimming outer
 * dots and lowercasing the host. With no list, or nothing left of the name, the answers are no
 * domain and false.
 */
#include "hosts/PublicSuffix.h"

#include <libpsl.h>

#include "foundation/Unicode.h"
#include "net/IPAddress.h"

namespace tolva::PublicSuffix {
namespace {

// The system's list when it is installed and newer than the library's own copy.
const psl_ctx_t* suffixList() {
    // Chosen on first use and kept for the life of the process.
    static const psl_ctx_t* const list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

std::string_view withoutOuterDots(std::string_view host) {
    while (!host.empty() && host.front() == '.') host.remove_prefix(1);
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    return host;
}

}  // namespace

std::optional<std::string> registrableDomain(std::string_view host) {
    const std::string name = unicode::lowercased(withoutOuterDots(host));
    if (name.empty() || IPAddress::parse(name)) return std::nullopt;
    const psl_ctx_t* list = suffixList();
    if (!list) return std::nullopt;
    // The result points into `name`, hence the copy on return.
    const char* domain = psl_registrable_domain(list, name.c_str());
    if (!domain) return std::nullopt;
    return std::string(domain);
}

bool isPublicSuffix(std::string_view host) {
    const std::string name = unicode::lowercased(withoutOuterDots(host));
    const psl_ctx_t* list = suffixList();
    if (name.empty() || !list) return false;
    // Without PSL_TYPE_NO_STAR_RULE, the implicit "*" rule would make an unlisted single label a
    // public suffix.
    return psl_is_public_suffix2(list, name.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

}  // namespace tolva::PublicSuffix
