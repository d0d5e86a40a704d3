// Which datagrams the filter must still decide, and which socket sent each new one: a match program for the netfilter
// rules (xt_bpf), run on each outbound UDP packet. A socket's datagrams to one remote end are decided once the filter
// has written that socket (by its cookie) and end into `decided`; until then they go to the queue, whatever state
// connection tracking gives them, so a new socket that reuses a live entry's addresses and ports is decided too.
// Packets of no socket match only where the rule allows it.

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

// The socket that sent the datagram starting each new flow, by its addresses and ports: a socket
// that is closed at once (its program sent one datagram and exited) is no longer in the kernel's
// socket tables when the filter looks, but its cookie still names the process that used it.
struct sender_key {
    __u8 family;  // 4 or 6
    __u8 unused[3];
    __u8 source[16];
    __u8 destination[16];
    __u16 source_port;  // network byte order, as the ports below
    __u16 destination_port;
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, struct sender_key);
    __type(value, __u64);
} senders SEC(".maps");

// 1 when the packet's socket has not been decided for its remote end, 0 when it has; `orphans`
// for a packet without a socket or whose headers cannot be read.
static __always_inline int undecided(struct __sk_buff* skb, int orphans) {
    struct decided_key key = {};
    key.cookie = bpf_get_socket_cookie(skb);
    if (key.cookie == 0) return orphans;
    struct sender_key sender = {};
    __u8 first = 0;
    if (bpf_skb_load_bytes(skb, 0, &first, 1) < 0) return orphans;
    __u32 portsAt = 0;
    if (first >> 4 == 4) {
        sender.family = 4;
        if (bpf_skb_load_bytes(skb, 12, sender.source, 4) < 0) return orphans;
        if (bpf_skb_load_bytes(skb, 16, sender.destination, 4) < 0) return orphans;
        portsAt = (first & 0xF) * 4;
    } else if (first >> 4 == 6) {
        sender.family = 6;
        if (bpf_skb_load_bytes(skb, 8, sender.source, 16) < 0) return orphans;
        if (bpf_skb_load_bytes(skb, 24, sender.destination, 16) < 0) return orphans;
        portsAt = 40;
    } else {
        return orphans;
    }
    if (bpf_skb_load_bytes(skb, portsAt, &sender.source_port, 2) < 0) return orphans;
    if (bpf_skb_load_bytes(skb, portsAt + 2, &sender.destination_port, 2) < 0) return orphans;
    // Only new flows are named: what follows is the same socket's.
    if (orphans) bpf_map_update_elem(&senders, &sender, &key.cookie, BPF_ANY);
    __builtin_memcpy(key.remote, sender.destination, 16);
    key.port = sender.destination_port;
    return bpf_map_lookup_elem(&decided, &key) ? 0 : 1;
}

// For packets that connection tracking calls new: those of no socket are decided too.
SEC("socket")
int undecided_or_orphan(struct __sk_buff* skb) { return undecided(skb, 1); }

// For the others: only a socket's own packets are in question.
SEC("socket")
int undecided_socket(struct __sk_buff* skb) { return undecided(skb, 0); }

char LICENSE[] SEC("license") = "GPL";
