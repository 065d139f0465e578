// The program's own crash reporter: a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) or
// std::terminate writes a short report (what happened, when, the stack) into the crash report folder, and
// the process then ends as it would have without the reporter. Nothing is sent anywhere.
#pragma once

#include <filesystem>
#include <string>

// Installs the handlers once per process; the reports go into `reportDir` (created here). False, with the
// reason in `error`, when the folder cannot be made or a handler cannot be installed.
bool InstallCrashHandler(const std::filesystem::path& reportDir, std::string& error);

// The crash report folder of the program: crashRptReport in the state folder.
std::filesystem::path DefaultCrashReportDir();

// Registers the calling thread with the reporter while it lives: the thread gets an alternate signal
// stack, so that a stack overflow on it is reported too. Does nothing before InstallCrashHandler.
class CCrashThreadScope {
public:
    CCrashThreadScope();
    ~CCrashThreadScope();
    CCrashThreadScope(const CCrashThreadScope&) = delete;
    CCrashThreadScope& operator=(const CCrashThreadScope&) = delete;

private:
    void* m_stack = nullptr;
};
