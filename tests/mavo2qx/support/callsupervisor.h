// One kind of system call of one thread handed to the test as each call is made, to be let through or failed
// one by one: a seccomp filter with a listener, which a thread of the test answers. For a fault that must hit
// one call picked by the calls before it (the flock after a wait, say), where syscallfault.h fails them all.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace convtest {

// Hands every call `number` of the calling thread (and of the threads it starts) to a listener from here
// on; the listener's descriptor, or -1 when that cannot be set up. Each call then waits for its answer.
inline int SuperviseSystemCall(int number) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return -1;
    return static_cast<int>(
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// Answers the calls that the listener hands over, in a thread of its own, until it is destroyed (after the
// supervised thread has ended: a call left unanswered would wait for ever). `answer` is given each call in
// turn and returns the error that fails it, or 0 for the call to be made.
class CCallSupervisor {
public:
    CCallSupervisor(int listener, std::function<int(const seccomp_data& call)> answer)
        : m_listener(listener), m_answer(std::move(answer)), m_thread([this] { Serve(); }) {}
    ~CCallSupervisor() {
        m_done = true;
        m_thread.join();
        ::close(m_listener);
    }
    CCallSupervisor(const CCallSupervisor&) = delete;
    CCallSupervisor& operator=(const CCallSupervisor&) = delete;

private:
    void Serve() {
        while (!m_done) {
            pollfd ready{m_listener, POLLIN, 0};
            const int n = ::poll(&ready, 1, 20);
            // Hung up: the supervised thread has ended.
            if (n > 0 && (ready.revents & POLLIN) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (n <= 0 || (ready.revents & POLLIN) == 0)
                continue;
            seccomp_notif call{};
            if (::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
                continue;
            seccomp_notif_resp response{};
            response.id = call.id;
            if (const int error = m_answer(call.data); error != 0)
                response.error = -error;
            else
                response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            (void)::ioctl(m_listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
        }
    }

    int m_listener;
    std::function<int(const seccomp_data&)> m_answer;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace convtest
