// Who opens each connection: at connect() (TCP and connected UDP) and at each send of an
// unconnected UDP socket, the calling process is written under the socket's cookie, which the
// kernel's socket tables report for the socket a queued packet belongs to, with its start and the
// program file it runs at that moment where the loader lets the programs read tasks
// (ProgramFile.h). Cookies are unique on the whole machine, so sockets of different network
// namespaces never share a key. Every program lets the call go on.
//
// A TCP connect is also written under the socket's addresses, the moment its local end is chosen
// (just before its SYN leaves): the filter finds the owner of a queued SYN from the packet alone,
// without asking the socket tables first.

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

#include "ProgramFile.h"
#include "SocketKey.h"

struct connect_owner {
    __u32 tgid;
    __u32 uid;
    __u32 gid;
    __u32 unused;
    struct task_record task;
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, __u64);
    __type(value, struct connect_owner);
} owners SEC(".maps");

struct connect {
    struct connect_owner owner;
    __u64 cookie;
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, struct socket_key);
    __type(value, struct connect);
} connects SEC(".maps");

static __always_inline int record(struct bpf_sock_addr* context) {
    __u64 cookie = bpf_get_socket_cookie(context);
    __u64 process = bpf_get_current_pid_tgid();
    __u64 ids = bpf_get_current_uid_gid();
    struct connect_owner owner = {
        .tgid = (__u32)(process >> 32),
        .uid = (__u32)ids,
        .gid = (__u32)(ids >> 32),
    };
    read_task(&owner.task);
    bpf_map_update_elem(&owners, &cookie, &owner, BPF_ANY);
    return 1;
}

SEC("cgroup/connect4")
int connect4(struct bpf_sock_addr* context) { return record(context); }

SEC("cgroup/connect6")
int connect6(struct bpf_sock_addr* context) { return record(context); }

SEC("cgroup/sendmsg4")
int sendmsg4(struct bpf_sock_addr* context) { return record(context); }

SEC("cgroup/sendmsg6")
int sendmsg6(struct bpf_sock_addr* context) { return record(context); }

// Runs in the connecting call, after connect4/6 has written the socket's owner.
SEC("sockops")
int tcp_connect(struct bpf_sock_ops* ops) {
    if (ops->op != BPF_SOCK_OPS_TCP_CONNECT_CB) return 1;
    struct connect connect = {.cookie = bpf_get_socket_cookie(ops)};
    const struct connect_owner* owner = bpf_map_lookup_elem(&owners, &connect.cookie);
    struct socket_key key = {};
    if (!owner || !socket_key_of(ops, &key)) return 1;
    connect.owner = *owner;
    bpf_map_update_elem(&connects, &key, &connect, BPF_ANY);
    return 1;
}

char LICENSE[] SEC("license") = "GPL";
