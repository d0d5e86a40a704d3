// A TCP socket named by its network namespace and its two ends, as a socket operations program
// sees it: the key under which the filter of one namespace finds what the kernel noted about the
// socket of a flow. The user-space side builds the same key from a packet (kernel/SocketKey.h).

#pragma once

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

struct socket_key {
    __u64 netns;
    __u8 family;  // 4 or 6
    __u8 unused[3];
    __u16 local_port;  // host byte order
    __u16 remote_port;
    __u8 local[16];  // an IPv4 address fills the first 4 bytes
    __u8 remote[16];
};

static __always_inline __u32 context_word(const __u32* field) { return *(const volatile __u32*)field; }

// The socket's key; 0 when it is of neither internet family.
static __always_inline int socket_key_of(struct bpf_sock_ops* ops, struct socket_key* key) {
    key->netns = bpf_get_netns_cookie(ops);
    key->local_port = (__u16)ops->local_port;
    key->remote_port = (__u16)__builtin_bswap32(ops->remote_port);
    if (ops->family == 2) {  // AF_INET
        key->family = 4;
        __builtin_memcpy(key->local, &ops->local_ip4, 4);
        __builtin_memcpy(key->remote, &ops->remote_ip4, 4);
        return 1;
    }
    if (ops->family != 10) return 0;  // AF_INET6
    // Each word read on its own: the verifier takes no wider read of these fields, nor a pointer
    // into the context.
    __u32 local[4], remote[4];
    local[0] = context_word(&ops->local_ip6[0]);
    local[1] = context_word(&ops->local_ip6[1]);
    local[2] = context_word(&ops->local_ip6[2]);
    local[3] = context_word(&ops->local_ip6[3]);
    remote[0] = context_word(&ops->remote_ip6[0]);
    remote[1] = context_word(&ops->remote_ip6[1]);
    remote[2] = context_word(&ops->remote_ip6[2]);
    remote[3] = context_word(&ops->remote_ip6[3]);
    if (remote[0] == 0 && remote[1] == 0 && remote[2] == __builtin_bswap32(0xffff)) {
        // An IPv6 socket speaking IPv4 (to an IPv4-mapped address): its packets, and tracking,
        // carry the IPv4 addresses, the last word of each.
        key->family = 4;
        __builtin_memcpy(key->local, &local[3], 4);
        __builtin_memcpy(key->remote, &remote[3], 4);
    } else {
        key->family = 6;
        __builtin_memcpy(key->local, local, 16);
        __builtin_memcpy(key->remote, remote, 16);
    }
    return 1;
}
