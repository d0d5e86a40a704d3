// The process that runs a BPF program and the file of the program it runs, read from the kernel's
// task structures: the record by which the filter judges a flow by the program that made it, also
// once that process has executed another program or exited. Reading them takes the tracing
// helpers (CAP_PERFMON); a loader without that right sets `reads_tasks` to 0 and the verifier
// drops the reads. The user-space side reads the same layout (attribution/RecordedProgram.h).

#pragma once

#include <linux/bpf.h>

// After the kernel's types, which they use.
#include <bpf/bpf_core_read.h>
#include <bpf/bpf_helpers.h>

// The fields read, found by name in the running kernel's type information.
struct super_block___program {
    unsigned int s_dev;
} __attribute__((preserve_access_index));
struct inode___program {
    unsigned long i_ino;
    unsigned int i_generation;
    long long i_size;
    long long i_mtime_sec;
    unsigned int i_mtime_nsec;
    long long i_ctime_sec;
    unsigned int i_ctime_nsec;
    struct super_block___program* i_sb;
} __attribute__((preserve_access_index));
struct file___program {
    struct inode___program* f_inode;
} __attribute__((preserve_access_index));
struct mm_struct___program {
    struct file___program* exe_file;
} __attribute__((preserve_access_index));
struct ns_common___program {
    unsigned int inum;
} __attribute__((preserve_access_index));
struct mnt_namespace___program {
    struct ns_common___program ns;
} __attribute__((preserve_access_index));
struct nsproxy___program {
    struct mnt_namespace___program* mnt_ns;
} __attribute__((preserve_access_index));
struct task_struct___program {
    struct mm_struct___program* mm;
    struct task_struct___program* group_leader;
    unsigned long long start_boottime;
    struct nsproxy___program* nsproxy;
} __attribute__((preserve_access_index));

// Newer kernels keep a flag in the top bit of the change time's nanoseconds.
#define CHANGE_NANOSECONDS_MASK 0x7FFFFFFFu

struct program_file {
    __u64 inode;
    __u32 device;  // the kernel's encoding: major << 20 | minor
    __u32 generation;
    __s64 size;
    __s64 modified_seconds;
    __s64 changed_seconds;
    __u32 modified_nanoseconds;
    __u32 changed_nanoseconds;
    __u32 mount_namespace;  // the namespace's inode number, as /proc/<pid>/ns/mnt shows it
    __u32 unused;
};

struct task_record {
    __u64 start_time;             // the thread group's start, in nanoseconds since boot; 0: not read
    struct program_file program;  // inode 0: not read
};

// Set by the loader before the programs load.
const volatile __u32 reads_tasks = 0;

static __always_inline void read_task(struct task_record* record) {
    if (!reads_tasks) return;
    struct task_struct___program* task = (void*)bpf_get_current_task();
    record->start_time = BPF_CORE_READ(task, group_leader, start_boottime);
    struct inode___program* inode = BPF_CORE_READ(task, mm, exe_file, f_inode);
    if (!inode) return;
    struct program_file* program = &record->program;
    program->device = BPF_CORE_READ(inode, i_sb, s_dev);
    program->generation = BPF_CORE_READ(inode, i_generation);
    program->size = BPF_CORE_READ(inode, i_size);
    program->modified_seconds = BPF_CORE_READ(inode, i_mtime_sec);
    program->modified_nanoseconds = BPF_CORE_READ(inode, i_mtime_nsec);
    program->changed_seconds = BPF_CORE_READ(inode, i_ctime_sec);
    program->changed_nanoseconds = BPF_CORE_READ(inode, i_ctime_nsec) & CHANGE_NANOSECONDS_MASK;
    program->mount_namespace = BPF_CORE_READ(task, nsproxy, mnt_ns, ns.inum);
    // Last: a record with an inode is whole.
    program->inode = BPF_CORE_READ(inode, i_ino);
}
