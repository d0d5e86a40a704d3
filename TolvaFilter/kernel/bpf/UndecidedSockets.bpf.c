// Which datagrams the filter must still decide: a match program for the netfilter rules (xt_bpf),
// run on each outbound UDP packet. A socket's datagrams to one remote end are decided once the
// filter has written that socket (by its cookie) and end into `decided`; until then they go to the
// queue, whatever state connection tracking gives them, so a new socket that reuses a live entry's
// addresses and ports is decided too. Packets of no socket match only where the rule allows it.

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

struct decided_key {
    __u64 cookie;
    __u8 remote[16];  // an IPv4 address fills the first 4 bytes
    __u16 port;       // network byte order
    __u16 unused1;
    __u32 unused2;
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, struct decided_key);
    __type(value, __u8);
} decided SEC(".maps");

// 1 when the packet's socket has not been decided for its remote end, 0 when it has; `orphans`
// for a packet without a socket or whose headers cannot be read.
static __always_inline int undecided(struct __sk_buff* skb, int orphans) {
    struct decided_key key = {};
    key.cookie = bpf_get_socket_cookie(skb);
    if (key.cookie == 0) return orphans;
    __u8 first = 0;
    if (bpf_skb_load_bytes(skb, 0, &first, 1) < 0) return orphans;
    __u32 portAt = 0;
    if (first >> 4 == 4) {
        if (bpf_skb_load_bytes(skb, 16, key.remote, 4) < 0) return orphans;
        portAt = (first & 0xF) * 4 + 2;
    } else if (first >> 4 == 6) {
        if (bpf_skb_load_bytes(skb, 24, key.remote, 16) < 0) return orphans;
        portAt = 40 + 2;
    } else {
        return orphans;
    }
    if (bpf_skb_load_bytes(skb, portAt, &key.port, 2) < 0) return orphans;
    return bpf_map_lookup_elem(&decided, &key) ? 0 : 1;
}

// For packets that connection tracking calls new: those of no socket are decided too.
SEC("socket")
int undecided_or_orphan(struct __sk_buff* skb) { return undecided(skb, 1); }

// For the others: only a socket's own packets are in question.
SEC("socket")
int undecided_socket(struct __sk_buff* skb) { return undecided(skb, 0); }

char LICENSE[] SEC("license") = "GPL";
