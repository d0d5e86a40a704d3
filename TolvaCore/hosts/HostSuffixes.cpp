/*
 * Hashes every suffix of a host once, in the order `walk` visits them.
 */
#include "hosts/HostSuffixes.h"

#include <iterator>

#include "foundation/Hashing.h"

namespace tolva {

HostSuffixes::HostSuffixes(std::string_view host) : host_(host) {
    walk(host, [&](std::string_view suffix) {
        append({host.size() - suffix.size(), fnv1a64(suffix)});
        return false;
    });
}

void HostSuffixes::append(Entry entry) {
    if (count_ < inlineCapacity) {
        inline_[count_++] = entry;
        return;
    }
    // The 17th entry takes the first 16 along, because `entry` reads from one store only.
    if (count_ == inlineCapacity) spilled_.assign(std::begin(inline_), std::end(inline_));
    spilled_.push_back(entry);
    ++count_;
}

}  // namespace tolva
