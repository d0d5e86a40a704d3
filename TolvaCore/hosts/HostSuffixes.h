#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolva {

// A host name cut into itself and each parent domain, longest first (a.b.example.com,
// b.example.com, example.com, com), each with its FNV-1a 64 hash: the hash that domain hash sets
// and the rule engine's name tables are keyed by. Working them out once serves every look-up of
// one flow. Views into the host text, which must outlive this value.
class HostSuffixes {
public:
    explicit HostSuffixes(std::string_view host);

    // Calls `visit(suffix)` for the host and each parent domain, longest first and the last label
    // alone last, until it returns true; tells whether it did. Every look-up by parent domain
    // walks a host this way, hashed (the constructor) or not.
    template <class Visit>
    static bool walk(std::string_view host, Visit&& visit) {
        for (std::size_t start = 0;;) {
            if (visit(host.substr(start))) return true;
            const std::size_t dot = host.find('.', start);
            if (dot == std::string_view::npos) return false;
            start = dot + 1;
        }
    }
    // Whether `domain` is the host itself or one of its parent domains, a suffix `walk` visits
    // ("ssl.vendor.example" is under "vendor.example", "notvendor.example" is not). Exact text:
    // callers normalise both first.
    static bool includes(std::string_view host, std::string_view domain) {
        return host.size() >= domain.size() && host.ends_with(domain) &&
               (host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.');
    }
    // Made where it is used: copies would only cost (most of the room is left unset).
    HostSuffixes(const HostSuffixes&) = delete;
    HostSuffixes& operator=(const HostSuffixes&) = delete;

    std::string_view host() const { return host_; }
    // The host itself, each parent, and last the last label alone: at least one.
    std::size_t count() const { return count_; }
    // The first `count() - 1`: the suffixes that still hold a dot. Threat lists and shields never
    // look up a last label alone.
    std::size_t countWithDot() const { return count_ - 1; }

    std::string_view suffix(std::size_t i) const { return host_.substr(entry(i).start); }
    std::uint64_t hash(std::size_t i) const { return entry(i).hash; }

private:
    struct Entry {
        std::size_t start;
        std::uint64_t hash;
    };
    // Enough for any real host; deeper names spill to the heap.
    static constexpr std::size_t inlineCapacity = 16;

    void append(Entry entry);
    const Entry& entry(std::size_t i) const { return count_ <= inlineCapacity ? inline_[i] : spilled_[i]; }

    std::string_view host_;
    std::size_t count_ = 0;
    Entry inline_[inlineCapacity];  // only the first `count_` are set
    std::vector<Entry> spilled_;    // every entry, once there are more than fit inline
};

}  // namespace tolva
