/*
 * Writes a crash report for a fatal signal or std::terminate, then lets the process end as it
 * would have without the reporter. InstallCrashHandler does every step that could allocate in
 * advance: it creates the folder, stores the report path prefix in a fixed buffer and warms up
 * backtrace. The handlers then only format numbers by hand and call open, write and
 * backtrace_symbols_fd. g_reporting is shared by both handlers, so a signal handler and
 * OnTerminate together write at most one report. CCrashThreadScope gives a thread an alternate
 * signal stack, so a stack overflow can still reach the handler.
 */
#include "app/gui/crashhandler.h"

#include "buildversion.h"
#include "foundation/datadirs.h"
#include "foundation/systemreason.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <system_error>
#include <typeinfo>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppName = "MavoToQX";
constexpr const char* kAppVersion = "v " MAVO2QX_VERSION;
// Index i of this array matches g_previous[i], which holds the action that was in place before
// InstallCrashHandler replaced it.
constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kAltStackSize = 64 * 1024;
constexpr int kMaxFrames = 64;

// Everything the handler needs is prepared at installation: a handler may not allocate.
char g_reportPrefix[4096] = {};
std::atomic<bool> g_installed{false};
std::atomic<bool> g_reporting{false};
std::array<struct sigaction, kSignals.size()> g_previous{};

// ---- Async-signal-safe text output ------------------------------------------------------------------------

void WriteText(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(fd, text, left);
        // A zero-byte write, or an error other than EINTR, drops the rest of the text; the report
        // simply ends early.
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Decimal text of a number into `out` (at least 21 bytes).
void FormatNumber(long long value, char* out) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also covers LLONG_MIN. For example, -42 gives the digits
    // "24" in reverse, which are then copied out as "-42".
    unsigned long long v = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    int i = 0;
    if (negative)
        out[i++] = '-';
    while (n > 0)
        out[i++] = digits[--n];
    out[i] = '\0';
}

void Append(char* buffer, std::size_t size, const char* text) {
    const std::size_t used = std::strlen(buffer);
    std::size_t i = 0;
    // Copying stops so that room for the terminator always remains. With size 8, "abc" plus
    // "defgh" gives "abcdefg".
    while (used + i + 1 < size && text[i] != '\0') {
        buffer[used + i] = text[i];
        ++i;
    }
    buffer[used + i] = '\0';
}

// Writes one report: <folder>/crash-<time>-<pid>.txt with the reason and the stack.
void WriteReport(const char* reason, int signal) {
    // An empty prefix means InstallCrashHandler never stored a folder, so there is nowhere to
    // write.
    if (g_reportPrefix[0] == '\0')
        return;
    // The 64 extra bytes hold the time, the pid, "-" and ".txt", added after a prefix of up to
    // 4095 characters.
    char path[sizeof g_reportPrefix + 64] = {};
    char number[32];
    Append(path, sizeof path, g_reportPrefix);
    FormatNumber(static_cast<long long>(::time(nullptr)), number);
    Append(path, sizeof path, number);
    Append(path, sizeof path, "-");
    FormatNumber(static_cast<long long>(::getpid()), number);
    Append(path, sizeof path, number);
    Append(path, sizeof path, ".txt");
    // O_EXCL means an existing file is never overwritten; if the name is already taken, no report
    // is written.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    WriteText(fd, kAppName);
    WriteText(fd, " ");
    WriteText(fd, kAppVersion);
    WriteText(fd, " Error Report\nreason: ");
    WriteText(fd, reason);
    if (signal != 0) {
        FormatNumber(signal, number);
        WriteText(fd, " (signal ");
        WriteText(fd, number);
        WriteText(fd, ")");
    }
    WriteText(fd, "\nprocess: ");
    FormatNumber(static_cast<long long>(::getpid()), number);
    WriteText(fd, number);
    WriteText(fd, "\nstack:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void OnFatalSignal(int signal, siginfo_t* /*info*/, void* /*context*/) {
    // One report per crash, however many threads fault at once.
    if (!g_reporting.exchange(true))
        WriteReport(SignalName(signal), signal);
    // The process ends as it would have without us: the default action, raised again.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void OnTerminate() {
    // This flag is shared with OnFatalSignal. When abort() below raises SIGABRT, the signal
    // handler sees the flag already set and writes no second report.
    if (!g_reporting.exchange(true)) {
        // The type of the exception that ended the program, when one did (read without rethrowing it).
        static char text[512];
        text[0] = '\0';
        if (const std::type_info* type = abi::__cxa_current_exception_type()) {
            Append(text, sizeof text, "uncaught exception of type ");
            int status = 0;
            char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            // If demangling fails, the raw type name is used instead.
            Append(text, sizeof text, status == 0 && name != nullptr ? name : type->name());
            std::free(name);
        } else {
            Append(text, sizeof text, "std::terminate");
        }
        WriteReport(text, 0);
    }
    // abort() raises SIGABRT; the report is already written.
    std::abort();
}

} // namespace

fs::path DefaultCrashReportDir() {
    const fs::path state = GetStateDir();
    return state.empty() ? fs::path() : state / "crashRptReport";
}

bool InstallCrashHandler(const fs::path& reportDir, std::string& error) {
    // A later call returns true and keeps the first folder; the new reportDir is ignored.
    if (g_installed.load())
        return true;
    if (reportDir.empty()) {
        error = "no folder for crash reports";
        return false;
    }
    std::error_code ec;
    fs::create_directories(reportDir, ec);
    if (ec || !fs::is_directory(reportDir, ec)) {
        error = "cannot create " + reportDir.string() + (ec ? ": " + SystemReason(ec) : std::string());
        return false;
    }
    const std::string prefix = (fs::absolute(reportDir, ec) / "crash-").string();
    // The prefix and its terminator must fit in g_reportPrefix, so the longest allowed prefix is
    // 4095 characters.
    if (prefix.size() >= sizeof g_reportPrefix) {
        error = "crash report folder path too long: " + reportDir.string();
        return false;
    }
    std::memcpy(g_reportPrefix, prefix.c_str(), prefix.size() + 1);
    // backtrace() loads its unwinder on first use, which allocates: do that now, not in a handler.
    void* frames[2];
    ::backtrace(frames, 2);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // Each earlier action is saved. If a later signal fails to install, the actions for the
        // signals already set are put back.
        if (::sigaction(kSignals[i], &action, &g_previous[i]) != 0) {
            error = std::string("cannot install the handler of ") + SignalName(kSignals[i]) + ": " +
                    std::strerror(errno);
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(kSignals[j], &g_previous[j], nullptr);
            return false;
        }
    }
    std::set_terminate(OnTerminate);
    g_installed.store(true);
    // The main thread gets its alternate stack for good.
    static const CCrashThreadScope mainThread;
    return true;
}

CCrashThreadScope::CCrashThreadScope() {
    if (!g_installed.load())
        return;
    m_stack = std::malloc(kAltStackSize);
    if (m_stack == nullptr)
        return;
    stack_t stack{};
    stack.ss_sp = m_stack;
    stack.ss_size = kAltStackSize;
    // On failure the buffer is freed and m_stack is set back to null, so the destructor does
    // nothing.
    if (::sigaltstack(&stack, nullptr) != 0) {
        std::free(m_stack);
        m_stack = nullptr;
    }
}

CCrashThreadScope::~CCrashThreadScope() {
    if (m_stack == nullptr)
        return;
    stack_t stack{};
    // The alternate stack is disabled before its memory is freed, so a later signal on this thread
    // cannot run on freed memory.
    stack.ss_flags = SS_DISABLE;
    ::sigaltstack(&stack, nullptr);
    std::free(m_stack);
}
