// What each TCP socket of the machine moved, taken as it closes: the bytes it received and the
// bytes the other end acknowledged, counted by the kernel's TCP stack itself (payload, without
// headers or retransmissions). Kept by network namespace and addresses, where the filter of that
// namespace finds the flow's socket after it is gone. Every program lets the socket go on.

#include <linux/bpf.h>

// After the kernel's types, which they use.
#include <bpf/bpf_core_read.h>
#include <bpf/bpf_helpers.h>

#include "SocketKey.h"

// The socket's flags, found by name in the running kernel's type information: in its common
// part on newer kernels, in the socket itself on older ones. The kernel sets the flag "done"
// when the other end's FIN arrives, which is in `bytes_received` from then on.
struct sock_common___flags {
    unsigned long skc_flags;
} __attribute__((preserve_access_index));
struct sock___flags {
    unsigned long sk_flags;
} __attribute__((preserve_access_index));
#define SOCK_DONE 1

static __always_inline unsigned long socket_flags(void* sk) {
    struct sock_common___flags* common = sk;
    if (bpf_core_field_exists(common->skc_flags)) return BPF_CORE_READ(common, skc_flags);
    struct sock___flags* older = sk;
    return BPF_CORE_READ(older, sk_flags);
}

struct socket_end {
    __u64 closed_at;       // nanoseconds of the monotonic clock
    __u64 bytes_received;  // with the other end's FIN, once it came
    __u64 bytes_acked;     // with this end's SYN (when it opened) and FIN, once acknowledged
    __u32 closed_from;     // the TCP state the socket left when it closed
    __u32 fin_received;    // 1 when the other end's FIN is in `bytes_received`
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, struct socket_key);
    __type(value, struct socket_end);
} ended SEC(".maps");

static __always_inline void record(struct bpf_sock_ops* ops) {
    struct socket_key key = {};
    if (!socket_key_of(ops, &key)) return;
    struct socket_end end = {
        .closed_at = bpf_ktime_get_ns(),
        .bytes_received = ops->bytes_received,
        .bytes_acked = ops->bytes_acked,
        .closed_from = ops->args[0],
    };
    struct bpf_sock* sk = ops->sk;
    if (!sk) return;
    void* full = bpf_skc_to_tcp_sock(sk);
    if (!full) return;
    end.fin_received = (socket_flags(full) >> SOCK_DONE) & 1;
    bpf_map_update_elem(&ended, &key, &end, BPF_ANY);
}

SEC("sockops")
int socket_bytes(struct bpf_sock_ops* ops) {
    switch (ops->op) {
        case BPF_SOCK_OPS_TCP_CONNECT_CB:
        case BPF_SOCK_OPS_PASSIVE_ESTABLISHED_CB:
            // Only now does the socket tell of its state changes.
            bpf_sock_ops_cb_flags_set(ops, ops->bpf_sock_ops_cb_flags | BPF_SOCK_OPS_STATE_CB_FLAG);
            break;
        case BPF_SOCK_OPS_STATE_CB:
            if (ops->args[1] == BPF_TCP_CLOSE) record(ops);
            break;
        default: break;
    }
    return 1;
}

char LICENSE[] SEC("license") = "GPL";
