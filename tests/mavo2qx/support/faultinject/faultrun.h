// What a program a test starts is run under for the fault preload of the tests (faultinject.cpp) to inject
// one fault into it, picked by an event of that run, and what the preload's trace says of the fault. The
// test program is given the preload's path as MAVO_FAULTINJECT.
#pragma once

#include "support/clirun.h"
#include "support/convtest.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace faultrun {

// What a run is started under for the preload to be loaded into it, which holds the sanitizer's allocator and
// passes every call it does not fail on; `asanOptions` more options of the sanitizer.
inline std::string WithFaultInjection(const std::string& asanOptions = "") {
    return "env LD_PRELOAD=" + clitest::Quote(MAVO_FAULTINJECT) +
           " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" + asanOptions + "\" ";
}

// What a run is started under for its allocations to go through the failing allocator of the tests. A
// sanitizer's allocator returns null where memory runs out, which that allocator throws, instead of ending
// the program.
inline std::string WithFailingAllocator() {
    return WithFaultInjection(":allocator_may_return_null=1");
}

// One allocation made to fail by the failing allocator, picked by an event of the run it fails in: the
// `nth` allocation after the event `after` ("open:<path>", "rename:<new path>", "mkdir:<path>", "main:*",
// "exit:*"; a '*' stands for any text) has happened `occurrence` times, counted among those `in` names: the
// program's own (operator new) when empty, "object:<name>" those of a library, "call:<function>" those made
// within a call.
struct AllocationFault {
    AllocationFault(std::string afterEvent, unsigned long nthAfter = 1, std::string counted = {},
                    unsigned long occurrenceOfEvent = 1)
        : after(std::move(afterEvent)), nth(nthAfter), in(std::move(counted)), occurrence(occurrenceOfEvent) {
    }

    std::string after;
    unsigned long nth;
    std::string in;
    unsigned long occurrence;
};

// What a run is started under for `fault`, the failing allocator tracing into `trace`.
inline std::string WithFailingAllocation(const AllocationFault& fault, const std::filesystem::path& trace) {
    using clitest::Quote;
    return "env MAVO_FAULT_TRACE=" + Quote(trace.string()) + " MAVO_FAIL_AFTER=" + Quote(fault.after) +
           " MAVO_FAIL_AFTER_OCCURRENCE=" + std::to_string(fault.occurrence) +
           " MAVO_FAIL_ALLOCATION=" + std::to_string(fault.nth) +
           (fault.in.empty() ? std::string() : " MAVO_FAIL_IN=" + Quote(fault.in)) + " " +
           WithFailingAllocator();
}

// One call on a file, picked by an event of the run it is made in: the `nth` call of the kind `call`
// ("open", "create", "stat", "lstat", "rename", "mkdir", "unlink", "rmdir", "flock", "write", "read"; see
// faultinject.cpp) on a file whose whole path matches `pattern` (a '*' stands for any text) after the
// event `after` (as for an allocation) fails with `error`; or, with `signal`, the run sends itself that
// signal as the call is made.
struct CallFault {
    std::string after;
    std::string call;
    unsigned long nth;
    std::string pattern;
    int error = 0;
    int signal = 0;
};

// What a run is started under for `fault`, traced into `trace`; `asanOptions` more options of the sanitizer.
inline std::string WithFailingCall(const CallFault& fault, const std::filesystem::path& trace,
                                   const std::string& asanOptions = "") {
    using clitest::Quote;
    return "env MAVO_FAULT_TRACE=" + Quote(trace.string()) + " MAVO_FAIL_AFTER=" + Quote(fault.after) +
           " MAVO_FAIL_CALL=" + Quote(fault.call + " " + std::to_string(fault.nth) + " " + fault.pattern) +
           (fault.error != 0 ? " MAVO_FAIL_ERROR=" + std::to_string(fault.error) : std::string()) +
           (fault.signal != 0 ? " MAVO_FAIL_SIGNAL=" + std::to_string(fault.signal) : std::string()) + " " +
           WithFaultInjection(asanOptions);
}

// One call at which a run stops itself (SIGSTOP) before it is made, picked as a CallFault's call is, after
// that fault's event (counted on its own); let go on (SIGCONT), the run makes the call. It holds the run
// where a test wants it beside the fault the run is started under.
struct CallStop {
    std::string call;
    unsigned long nth;
    std::string pattern;
};

// What a run is started under, before what starts it under its fault (WithFailingCall,
// WithFailingAllocation), for it to stop at `stop` as well. The trace says "signal <SIGSTOP> to <pid> at
// <call> <N> after <event>: <file>" when it stops.
inline std::string StoppingAt(const CallStop& stop) {
    return "env MAVO_STOP_CALL=" +
           clitest::Quote(stop.call + " " + std::to_string(stop.nth) + " " + stop.pattern) + " ";
}

// What the trace of the fault injection says of its fault: the line that says it fired ("failed allocation
// <nth> after <event> <where>", "ENOMEM left by allocation <nth> after <event> <where>", "failed <call>
// <nth> after <event>: <file>", "signal <signal> to <pid> at
// <call> <nth> after <event>: <file>"; empty when it did not), the file of a call, and what the run traced
// between the event and it (files opened, names taken, folders made).
struct FiredFault {
    std::string line;
    std::string file;
    std::vector<std::string> between;
};

inline FiredFault ReadFiredFault(const std::filesystem::path& trace) {
    FiredFault fired;
    bool armed = false;
    std::istringstream lines(convtest::ReadText(trace));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("armed by ", 0) == 0) {
            armed = true;
        } else if (line.rfind("failed ", 0) == 0 || line.rfind("signal ", 0) == 0 ||
                   line.rfind("ENOMEM left by ", 0) == 0) {
            fired.line = line;
            if (line.rfind("failed allocation ", 0) != 0 && line.find(": ") != std::string::npos)
                fired.file = line.substr(line.find(": ") + 2);
            break;
        } else if (armed) {
            fired.between.push_back(line);
        }
    }
    return fired;
}

} // namespace faultrun
