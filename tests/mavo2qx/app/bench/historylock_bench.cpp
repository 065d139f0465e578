// The history's lock under many runs at once (make bench): N processes each add one record to one history,
// first one after another, then all at once (they are held at a start line and let go together), as N
// conversions that end at the same time do. Per round it prints the processor time all of them spent
// (user and system, as wait4 reports it), that time per record, the longest time one of them took to add its
// record (most of it waiting for the others) and the wall clock of the whole round. A round that loses a
// record fails the benchmark.
//
//   historylock_bench [--runs 64,256]
#include "app/core/history.h"
#include "benchclock.h"
#include "posixfile/standardfds.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& why) {
    std::fprintf(stderr, "historylock_bench: %s\n", why.c_str());
    std::exit(2);
}

struct Round {
    double cpu = 0.0;     // seconds of all the runs
    double longest = 0.0; // seconds one run took to add its record, at most
    double wall = 0.0;    // seconds of the whole round
};

// What a run tells the bench: how long its record took, in microseconds; a negative value when it failed.
// Eight bytes: a write to a pipe that short is never mixed with another run's.
using Report = long long;

// One run: waits until `start` is closed (or reads nothing), adds record `n` and reports on `out`.
[[noreturn]] void AddOne(const fs::path& file, int n, int start, int out) {
    char go = 0;
    (void)!read(start, &go, 1);
    const auto begun = std::chrono::steady_clock::now();
    const bool added = static_cast<bool>(
        AddHistoryRecord({"2024-05-23 10:00:00", "/home/user/projects/Line" + std::to_string(n) + "/Line.hmp",
                          "/home/user/projects/Line" + std::to_string(n) + "_QX_1"},
                         file));
    const Report took =
        added
            ? std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun)
                  .count()
            : -1;
    _exit(write(out, &took, sizeof took) == sizeof took ? 0 : 3);
}

// `runs` runs that add a record each to a new history in `work`, all at once or one after another.
Round MeasureRound(const fs::path& work, int runs, bool atOnce) {
    fs::remove_all(work);
    fs::create_directories(work);
    const fs::path file = work / "ConverHistory.xml";
    int start[2];
    int results[2];
    if (pipe(start) != 0 || pipe(results) != 0)
        Die("no pipe");
    std::fflush(nullptr);
    Round round;
    std::vector<pid_t> children;
    const bench::Times begun = bench::Now();
    const auto reap = [&round](pid_t pid) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Die("a run failed");
        round.cpu += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    // One after another: each run starts at once.
    if (!atOnce)
        close(start[1]);
    for (int n = 0; n < runs; ++n) {
        const pid_t pid = fork();
        if (pid < 0)
            Die("cannot fork");
        if (pid == 0) {
            close(start[1]);
            close(results[0]);
            AddOne(file, n, start[0], results[1]);
        }
        if (atOnce)
            children.push_back(pid);
        else
            reap(pid);
    }
    close(start[0]);
    if (atOnce)
        close(start[1]);
    close(results[1]);
    for (const pid_t pid : children)
        reap(pid);
    round.wall = bench::Now().wall - begun.wall;
    int reported = 0;
    for (Report took = 0; read(results[0], &took, sizeof took) == sizeof took; ++reported) {
        if (took < 0)
            Die("a run could not add its record");
        round.longest = std::max(round.longest, static_cast<double>(took) * 1e-6);
    }
    close(results[0]);
    std::vector<_tagHistoryRecord> records;
    if (reported != runs || !LoadHistoryRecord(records, file) || static_cast<int>(records.size()) != runs)
        Die("records lost: " + std::to_string(records.size()) + " of " + std::to_string(runs));
    fs::remove_all(work);
    return round;
}

} // namespace

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    std::vector<int> counts{64, 256};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            const auto given = bench::CountsOf(argv[++i]);
            if (!given)
                Die("--runs takes counts like 64,256");
            counts = *given;
        } else {
            Die("usage: historylock_bench [--runs 64,256]");
        }
    }
    const fs::path work = fs::temp_directory_path() / ("historylock_bench." + std::to_string(getpid()));
    std::printf("%6s  %-16s %10s %14s %12s %9s\n", "runs", "", "CPU s", "CPU/record ms", "longest s",
                "wall s");
    for (const int runs : counts)
        for (const bool atOnce : {false, true}) {
            const Round r = MeasureRound(work, runs, atOnce);
            std::printf("%6d  %-16s %10.2f %14.2f %12.3f %9.2f\n", runs,
                        atOnce ? "at once" : "one after another", r.cpu, r.cpu * 1000.0 / runs, r.longest,
                        r.wall);
            std::fflush(stdout);
        }
    return 0;
}
