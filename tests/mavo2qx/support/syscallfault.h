// A system call made to fail in this process from here on, as the kernel fails it for a real fault (a
// disk's EIO, a process out of descriptors), and every other call left as it is: a seccomp filter, which
// the process cannot take back. For work done in a child process of the test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>

namespace convtest {

// Makes the system call `number` fail with `error`, only where its second argument is `secondArgument` when
// one is given. True when that could be set up.
inline bool FailSystemCall(int number, int error, std::optional<std::uint32_t> secondArgument = {}) {
    const auto nr = static_cast<std::uint32_t>(number);
    const std::uint32_t arg = secondArgument.value_or(0);
    // Without a second argument to match, its test is jumped over.
    const auto skipArg = static_cast<unsigned char>(secondArgument ? 0 : 2);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 4),
        BPF_JUMP(BPF_JMP | BPF_JA, skipArg, 0, 0),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arg, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace convtest
