// Which datagrams and connects the filter must still decide, and which socket sent each new one:
// a match program for the netfilter rules (xt_bpf), run on each outbound UDP packet and SYN. A
// socket's packets to one remote end are decided once the filter (or a connect program, from a
// verdict the filter decided before) has written that socket (by its cookie) and end into
// `decided`; until then they go to the queue, whatever state connection tracking gives them, so
// a new socket that reuses a live entry's addresses and ports is decided too. Packets of no
// socket match only where the rule allows it.

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

#include "FlowAnswers.h"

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

// Tells the filter of a flow answered at its connect or send, as its first packet passes (once,
// however many of its first packets pass at once). 0 when the ring is full: the packet then goes to
// the queue, which decides and reports it.
static __always_inline int report(const struct decided_key* key, struct decided_socket* socket,
                                  const struct sender_key* sender, __u8 protocol) {
    struct flow_answer* answer = bpf_ringbuf_reserve(&answers, sizeof(struct flow_answer), 0);
    if (!answer) return 0;
    if (__sync_fetch_and_or(&socket->reported, 1) != 0) {
        bpf_ringbuf_discard(answer, BPF_RB_NO_WAKEUP);
        return 1;
    }
    __builtin_memset(answer, 0, sizeof(struct flow_answer));
    answer->cookie = key->cookie;
    answer->allowed = 1;
    answer->protocol = protocol;
    answer->family = sender->family;
    answer->local_port = sender->source_port;
    answer->remote_port = sender->destination_port;
    __builtin_memcpy(answer->local, sender->source, 16);
    __builtin_memcpy(answer->remote, sender->destination, 16);
    __builtin_memcpy(answer->rule, socket->rule, 16);
    submit_answer(answer);
    return 1;
}

// 1 when the packet's socket has not been decided for its remote end, 0 when it has; `orphans`
// for a packet without a socket or whose headers cannot be read.
static __always_inline int undecided(struct __sk_buff* skb, int orphans) {
    struct decided_key key = {};
    key.cookie = bpf_get_socket_cookie(skb);
    if (key.cookie == 0) return orphans;
    struct sender_key sender = {};
    __u8 first = 0, protocol = 0;
    if (bpf_skb_load_bytes(skb, 0, &first, 1) < 0) return orphans;
    __u32 portsAt = 0;
    if (first >> 4 == 4) {
        sender.family = 4;
        if (bpf_skb_load_bytes(skb, 9, &protocol, 1) < 0) return orphans;
        if (bpf_skb_load_bytes(skb, 12, sender.source, 4) < 0) return orphans;
        if (bpf_skb_load_bytes(skb, 16, sender.destination, 4) < 0) return orphans;
        portsAt = (first & 0xF) * 4;
    } else if (first >> 4 == 6) {
        sender.family = 6;
        if (bpf_skb_load_bytes(skb, 6, &protocol, 1) < 0) return orphans;
        if (bpf_skb_load_bytes(skb, 8, sender.source, 16) < 0) return orphans;
        if (bpf_skb_load_bytes(skb, 24, sender.destination, 16) < 0) return orphans;
        portsAt = 40;
    } else {
        return orphans;
    }
    if (bpf_skb_load_bytes(skb, portsAt, &sender.source_port, 2) < 0) return orphans;
    if (bpf_skb_load_bytes(skb, portsAt + 2, &sender.destination_port, 2) < 0) return orphans;
    // New flows are named, and every packet that goes to the queue: one that connection tracking
    // does not call new can be a new socket's (one that got the ports of a live entry, whose
    // socket the kernel may have answered without the queue), and the filter tells its flow
    // apart by the socket named here.
    if (orphans) bpf_map_update_elem(&senders, &sender, &key.cookie, BPF_ANY);
    __builtin_memcpy(key.remote, sender.destination, 16);
    key.port = sender.destination_port;
    struct decided_socket* socket = bpf_map_lookup_elem(&decided, &key);
    if (socket && !(socket->answered && !socket->reported && !report(&key, socket, &sender, protocol))) return 0;
    if (!orphans) bpf_map_update_elem(&senders, &sender, &key.cookie, BPF_ANY);
    return 1;
}

// Copies of inbound DNS answers the log rule made, counted as each is made (before the copy is
// queued to the filter): a decision that finds every one of them read need not look for more.
struct {
    __uint(type, BPF_MAP_TYPE_ARRAY);
    __uint(max_entries, 1);
    __uint(map_flags, BPF_F_MMAPABLE);
    __type(key, __u32);
    __type(value, __u64);
} copies_made SEC(".maps");

// Matches every packet of the log rule, and counts it.
SEC("socket")
int counted_copy(struct __sk_buff* skb) {
    const __u32 zero = 0;
    __u64* made = bpf_map_lookup_elem(&copies_made, &zero);
    if (made) __sync_fetch_and_add(made, 1);
    return 1;
}

// For packets that connection tracking calls new: those of no socket are decided too.
SEC("socket")
int undecided_or_orphan(struct __sk_buff* skb) { return undecided(skb, 1); }

// For the others: only a socket's own packets are in question.
SEC("socket")
int undecided_socket(struct __sk_buff* skb) { return undecided(skb, 0); }

char LICENSE[] SEC("license") = "GPL";
