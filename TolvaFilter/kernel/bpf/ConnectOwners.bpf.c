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
//
// A connect or send whose verdict the filter decided before, for the same program (file and mount
// namespace) and remote end in this network namespace, is answered here while the filter's
// decisions stay in the generation it was decided in: allowed, the socket is decided for that
// end (the match programs let its packets pass and report the flow); refused, the call fails with
// EPERM and the refusal is reported.

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

#include "FlowAnswers.h"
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

// The program by its whole file record (a file rewritten in place is another program, as the
// filter's identities tell them apart) and its mount namespace.
struct verdict_key {
    __u64 netns;
    struct program_file program;
    __u8 protocol;
    __u8 family;  // 4 or 6
    __u16 port;   // network byte order
    __u32 unused;
    __u8 remote[16];
};

struct cached_verdict {
    __u32 generation;  // the filter's decisions it was decided in
    __u8 allowed;
    __u8 unused[3];
    __u8 rule[16];
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 16384);
    __type(key, struct verdict_key);
    __type(value, struct cached_verdict);
} verdicts SEC(".maps");

// The generation of the filter's decisions now; 0: nothing is answered here.
struct {
    __uint(type, BPF_MAP_TYPE_ARRAY);
    __uint(max_entries, 1);
    __type(key, __u32);
    __type(value, __u32);
} current SEC(".maps");

// The remote end the call names; 0 when it is of neither internet family. The hooks of each
// family may read only that family's address (`v6`: the IPv6 hooks). An IPv6 socket that speaks
// IPv4 (to an IPv4-mapped address) sends IPv4 packets: its end is the IPv4 one.
static __always_inline int remote_of(struct bpf_sock_addr* context, struct verdict_key* key, int v6) {
    key->port = (__u16)context_word(&context->user_port);
    if (!v6) {
        if (context->user_family != 2) return 0;  // AF_INET
        key->family = 4;
        __u32 address = context_word(&context->user_ip4);
        __builtin_memcpy(key->remote, &address, 4);
        return 1;
    }
    if (context->user_family != 10) return 0;  // AF_INET6
    __u32 words[4];
    words[0] = context_word(&context->user_ip6[0]);
    words[1] = context_word(&context->user_ip6[1]);
    words[2] = context_word(&context->user_ip6[2]);
    words[3] = context_word(&context->user_ip6[3]);
    if (words[0] == 0 && words[1] == 0 && words[2] == __builtin_bswap32(0xffff)) {
        key->family = 4;
        __builtin_memcpy(key->remote, &words[3], 4);
    } else {
        key->family = 6;
        __builtin_memcpy(key->remote, words, 16);
    }
    return 1;
}

// 0 when the ring is full: the call then goes on to the queue, which refuses and reports it.
static __always_inline int report_refusal(const struct verdict_key* key, const struct cached_verdict* verdict,
                                          const struct connect_owner* owner, __u64 cookie) {
    struct flow_answer* answer = bpf_ringbuf_reserve(&answers, sizeof(struct flow_answer), 0);
    if (!answer) return 0;
    __builtin_memset(answer, 0, sizeof(struct flow_answer));
    answer->cookie = cookie;
    answer->protocol = key->protocol;
    answer->family = key->family;
    answer->remote_port = key->port;
    __builtin_memcpy(answer->remote, key->remote, 16);
    __builtin_memcpy(answer->rule, verdict->rule, 16);
    answer->tgid = owner->tgid;
    answer->uid = owner->uid;
    answer->gid = owner->gid;
    answer->task = owner->task;
    submit_answer(answer);
    return 1;
}

// 1 to let the call go on, 0 to refuse it.
static __always_inline int answer(struct bpf_sock_addr* context, const struct connect_owner* owner, __u64 cookie,
                                  int v6) {
    struct verdict_key key = {};
    if (!remote_of(context, &key, v6)) return 1;
    struct decided_key socket = {.cookie = cookie, .port = key.port};
    __builtin_memcpy(socket.remote, key.remote, 16);
    if (context->protocol == 6) {  // IPPROTO_TCP
        // Each connect is a new connection (a socket may connect again after a failed attempt):
        // what decided the last one decides nothing now.
        bpf_map_delete_elem(&decided, &socket);
    } else if (bpf_map_lookup_elem(&decided, &socket)) {
        // A datagram socket decided for this end already, by the queue or here, goes on as it was.
        return 1;
    }
    if (owner->task.program.inode == 0) return 1;
    const __u32 zero = 0;
    const __u32* generation = bpf_map_lookup_elem(&current, &zero);
    if (!generation || *generation == 0) return 1;
    key.netns = bpf_get_netns_cookie(context);
    key.program = owner->task.program;
    key.protocol = (__u8)context->protocol;
    const struct cached_verdict* verdict = bpf_map_lookup_elem(&verdicts, &key);
    if (!verdict || verdict->generation != *generation) return 1;
    if (!verdict->allowed) return report_refusal(&key, verdict, owner, cookie) ? 0 : 1;
    struct decided_socket decision = {.answered = 1};
    __builtin_memcpy(decision.rule, verdict->rule, 16);
    bpf_map_update_elem(&decided, &socket, &decision, BPF_NOEXIST);
    return 1;
}

static __always_inline int record(struct bpf_sock_addr* context, int v6) {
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
    return answer(context, &owner, cookie, v6);
}

SEC("cgroup/connect4")
int connect4(struct bpf_sock_addr* context) { return record(context, 0); }

SEC("cgroup/connect6")
int connect6(struct bpf_sock_addr* context) { return record(context, 1); }

SEC("cgroup/sendmsg4")
int sendmsg4(struct bpf_sock_addr* context) { return record(context, 0); }

SEC("cgroup/sendmsg6")
int sendmsg6(struct bpf_sock_addr* context) { return record(context, 1); }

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
