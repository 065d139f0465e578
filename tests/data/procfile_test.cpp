// Reading a process's files under /proc while the process ends: what the kernel does to a reader at each
// point of a process's end, with a child process of the test's own.
#include "ownedfd.h"
#include "procfile.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

// A child that waits until it is killed; killed and reaped with its owner at the latest.
class CChild {
public:
    CChild() : m_pid(fork()) {
        if (m_pid == 0) {
            for (;;)
                pause();
        }
    }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;
    ~CChild() {
        Kill();
        Reap();
    }
    pid_t Pid() const { return m_pid; }
    std::string File(const char* name) const { return "/proc/" + std::to_string(m_pid) + "/" + name; }
    // Ended, not yet reaped: a zombie.
    void Kill() {
        if (m_pid > 0 && !m_killed) {
            kill(m_pid, SIGKILL);
            siginfo_t info{};
            waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT);
            m_killed = true;
        }
    }
    void Reap() {
        if (m_pid > 0 && !m_reaped) {
            waitpid(m_pid, nullptr, 0);
            m_reaped = true;
        }
    }

private:
    pid_t m_pid;
    bool m_killed = false;
    bool m_reaped = false;
};

enum class End { Alive, Zombie, ReapedAfterOpening, Reaped };
const char* const kEndNames[] = {"alive", "zombie", "reaped after the opening", "reaped"};

TEST(ProcFile, AProcessThatHasEndedIsGone) {
    struct Case {
        const char* file;
        End end;
        std::optional<std::string> textHolds; // nullopt: the process is gone
    };
    const Case cases[] = {
        {"stat", End::Alive, ") S "},
        {"smaps_rollup", End::Alive, "\nPss:"},
        {"stat", End::Zombie, ") Z "},
        // A zombie's memory is gone already.
        {"smaps_rollup", End::Zombie, std::nullopt},
        {"stat", End::ReapedAfterOpening, std::nullopt},
        {"smaps_rollup", End::ReapedAfterOpening, std::nullopt},
        {"stat", End::Reaped, std::nullopt},
        {"smaps_rollup", End::Reaped, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ", " + kEndNames[static_cast<int>(c.end)]);
        CChild child;
        ASSERT_GT(child.Pid(), 0);
        // The child has paused once its state reads S; until then it may still be R, for as long as a
        // loaded machine takes to run it that far (a minute at most, or the test fails).
        const auto paused = [&child] {
            return ReadProcFile(child.File("stat")).value_or("").find(") S ") != std::string::npos;
        };
        for (int i = 0; i < 60000 && !paused(); ++i)
            usleep(1000);
        ASSERT_TRUE(paused());
        std::optional<std::string> text;
        if (c.end == End::ReapedAfterOpening) {
            const CFd fd(open(child.File(c.file).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_GE(fd.Get(), 0);
            child.Kill();
            child.Reap();
            text = ReadProcFile(fd.Get());
        } else {
            if (c.end != End::Alive)
                child.Kill();
            if (c.end == End::Reaped)
                child.Reap();
            text = ReadProcFile(child.File(c.file));
        }
        if (c.textHolds) {
            ASSERT_TRUE(text.has_value());
            EXPECT_NE(text->find(*c.textHolds), std::string::npos) << *text;
        } else {
            EXPECT_FALSE(text.has_value()) << *text;
        }
    }
}

// Only an ended process reads as gone: any other failure is told.
TEST(ProcFile, OtherFailuresAreThrown) {
    struct Case {
        const char* file;
        int error;
    };
    const Case cases[] = {
        {"/proc/self/mem", EIO}, // the address 0 is mapped by nothing
        {"/proc/self", EISDIR},
        {"/proc/self/stat/x", ENOTDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            (void)ReadProcFile(c.file);
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code().value(), c.error) << e.what();
        }
    }
}

} // namespace
