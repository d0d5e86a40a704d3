// The floor under a connect answered at the call: a connect program that decides every TCP and
// UDP socket for the end it connects to, with no owner recorded, no verdict looked up and no
// flow reported. Behind the filter's own rules (which read the same decided map), a connect then
// pays the rules, connection tracking and the match program, and nothing of the filter's work.

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

#include "FlowAnswers.h"
#include "SocketKey.h"

static __always_inline int decide(struct bpf_sock_addr* context, int v6) {
    struct decided_key key = {.cookie = bpf_get_socket_cookie(context)};
    key.port = (__u16)context_word(&context->user_port);
    if (!v6) {
        const __u32 address = context_word(&context->user_ip4);
        __builtin_memcpy(key.remote, &address, 4);
    } else {
        __u32 words[4];
        words[0] = context_word(&context->user_ip6[0]);
        words[1] = context_word(&context->user_ip6[1]);
        words[2] = context_word(&context->user_ip6[2]);
        words[3] = context_word(&context->user_ip6[3]);
        // An IPv6 socket that speaks IPv4 sends IPv4 packets: its end is the IPv4 one.
        const int mapped = words[0] == 0 && words[1] == 0 && words[2] == __builtin_bswap32(0xffff);
        if (mapped) {
            __builtin_memcpy(key.remote, &words[3], 4);
        } else {
            __builtin_memcpy(key.remote, words, 16);
        }
    }
    const struct decided_socket unreported = {};
    bpf_map_update_elem(&decided, &key, &unreported, BPF_ANY);
    return 1;
}

SEC("cgroup/connect4")
int connect4(struct bpf_sock_addr* context) { return decide(context, 0); }

SEC("cgroup/connect6")
int connect6(struct bpf_sock_addr* context) { return decide(context, 1); }

char LICENSE[] SEC("license") = "GPL";
