#pragma once

#include <cstdint>
#include <functional>

#include "CodeImage.h"
#include "foundation/Hashing.h"

namespace tolva {

// The program a process ran at the moment it made a flow, as the kernel recorded it at the
// connect or the send (kernel/bpf/ProgramFile.h): its file, which the process may have left
// since by executing another program or by exiting, and the mount namespace it ran in.
struct RecordedProgram {
    std::uint64_t inode = 0;
    std::uint32_t device = 0;  // the kernel's encoding of the file system's device
    std::uint32_t generation = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::uint32_t mountNamespace = 0;

    // Whether `file`, as the file system describes it, is the recorded file in the recorded
    // state. The device is left out, since some file systems give stat() another number than
    // the kernel's own (btrfs subvolumes, overlays); the change time stands in for it, as no
    // one can set it back, so no other file passes for this one.
    bool isFile(const platform::FileIdentity& file) const {
        return static_cast<std::uint64_t>(file.inode) == inode && file.size == size &&
               file.modifiedNanoseconds == modifiedNanoseconds && file.changedNanoseconds == changedNanoseconds;
    }

    friend bool operator==(const RecordedProgram&, const RecordedProgram&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::RecordedProgram> {
    std::size_t operator()(const tolva::RecordedProgram& program) const noexcept {
        return tolva::hashValues(program.inode, program.device, program.generation, program.size,
                                 program.modifiedNanoseconds, program.changedNanoseconds, program.mountNamespace);
    }
};
