#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "connections/SharedText.h"
#include "foundation/Hashing.h"

namespace sentora {

// One app talking to one destination: the app's key and the destination's normalised host name,
// else its address text; name look-ups are keyed by their resolver's address. The app's key is
// shared: the connection store gives every key of one app the same copy.
struct HostKey {
    SharedText appKey;
    std::string remote;

    friend bool operator==(const HostKey&, const HostKey&) = default;
};

// A host key's texts where they already are, to look one up without copying them.
struct HostKeyView {
    std::string_view appKey;
    std::string_view remote;
};

// Hashes keys and views of keys alike, so tables keyed by HostKey can be searched with a view.
// Not noexcept, so tables keep each key's hash beside it instead of hashing keys again while they
// walk a bucket.
struct HostKeyHash {
    using is_transparent = void;
    std::size_t operator()(const HostKeyView& key) const { return tolva::hashValues(key.appKey, key.remote); }
    std::size_t operator()(const HostKey& key) const { return (*this)(HostKeyView{key.appKey, key.remote}); }
};

struct HostKeyEqual {
    using is_transparent = void;
    static HostKeyView view(const HostKey& key) { return {key.appKey, key.remote}; }
    static HostKeyView view(const HostKeyView& key) { return key; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
        return view(a).appKey == view(b).appKey && view(a).remote == view(b).remote;
    }
};

}  // namespace sentora

template <>
struct std::hash<sentora::HostKey> {
    std::size_t operator()(const sentora::HostKey& key) const noexcept { return sentora::HostKeyHash{}(key); }
};
