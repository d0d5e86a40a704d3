#include "hosts/HostSuffixes.h"

#include <iterator>

#include "foundation/Hashing.h"

namespace tolva {

HostSuffixes::HostSuffixes(std::string_view host) : host_(host) {
    for (std::size_t start = 0;;) {
        append({start, fnv1a64(host.substr(start))});
        const std::size_t dot = host.find('.', start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
}

void HostSuffixes::append(Entry entry) {
    if (count_ < inlineCapacity) {
        inline_[count_++] = entry;
        return;
    }
    if (count_ == inlineCapacity) spilled_.assign(std::begin(inline_), std::end(inline_));
    spilled_.push_back(entry);
    ++count_;
}

}  // namespace tolva
