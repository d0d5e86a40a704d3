// What the connect programs and the rules' match programs share: the sockets whose datagrams (or
// connect) to one remote end are decided, and the record of each flow answered here without the
// filter's queue, which the filter reads to report it. Both objects define the same maps; the
// filter loads the match programs first and hands their maps to the connect programs.

#pragma once

#include <linux/bpf.h>

// After the kernel's types, which it uses.
#include <bpf/bpf_helpers.h>

#include "ProgramFile.h"

struct decided_key {
    __u64 cookie;
    __u8 remote[16];  // an IPv4 address fills the first 4 bytes
    __u16 port;       // network byte order
    __u16 unused1;
    __u32 unused2;
};

// A socket decided for a remote end: by the filter (its queue), or here from a verdict it
// decided before (`answered`), which is reported with the first packet that passes.
struct decided_socket {
    __u8 answered;
    __u8 unused[3];
    __u32 reported;
    __u8 rule[16];  // what decided it, when answered here; zero: no rule
};

struct {
    __uint(type, BPF_MAP_TYPE_LRU_HASH);
    __uint(max_entries, 65536);
    __type(key, struct decided_key);
    __type(value, struct decided_socket);
} decided SEC(".maps");

// A flow answered here: allowed (its first packet, with both ends), or refused at the connect or
// send (the remote end only, and the process that called); when, on the monotonic clock.
struct flow_answer {
    __u64 cookie;
    __u8 allowed;
    __u8 protocol;
    __u8 family;  // 4 or 6
    __u8 unused;
    __u16 local_port;  // network byte order, as the remote port
    __u16 remote_port;
    __u8 local[16];
    __u8 remote[16];
    __u8 rule[16];
    __u32 tgid;  // refused flows only: the caller
    __u32 uid;
    __u32 gid;
    __u32 unused2;
    struct task_record task;
    __u64 at;  // nanoseconds
};

struct {
    __uint(type, BPF_MAP_TYPE_RINGBUF);
    __uint(max_entries, 1 << 18);
} answers SEC(".maps");

// Set by the filter's reader when, after a quiet spell, it sleeps without a timer; the first
// answer after that clears it and wakes the reader. While it is clear no answer wakes the reader
// (a wake-up would cost the call it answers dearly), which empties the ring a few times a second,
// unless the ring is filling up.
struct {
    __uint(type, BPF_MAP_TYPE_ARRAY);
    __uint(max_entries, 1);
    __uint(map_flags, BPF_F_MMAPABLE);
    __type(key, __u32);
    __type(value, __u32);
} answers_sleeping SEC(".maps");

#define ANSWERS_WAKE_AT (1 << 16)

// After the answer's reservation, so that a reader that sets the flag and then finds the ring
// empty is woken: the exchange orders the reservation before the flag's reading.
static __always_inline void submit_answer(struct flow_answer* answer) {
    answer->at = bpf_ktime_get_ns();
    const __u32 zero = 0;
    __u32* sleeping = bpf_map_lookup_elem(&answers_sleeping, &zero);
    const int woken = sleeping && __sync_lock_test_and_set(sleeping, 0) != 0;
    const int filling = bpf_ringbuf_query(&answers, BPF_RB_AVAIL_DATA) > ANSWERS_WAKE_AT;
    bpf_ringbuf_submit(answer, woken || filling ? BPF_RB_FORCE_WAKEUP : BPF_RB_NO_WAKEUP);
}
