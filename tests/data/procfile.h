// The files of a process under /proc, read as a process that may end at any moment: a browser's helper
// processes come and go while the tests and the benchmark measure them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The whole text of `file` (/proc/<pid>/stat, .../smaps_rollup), or nothing when its process has ended:
// the file is gone (ENOENT), or the process ended after the file was opened (ESRCH). Any other failure is
// thrown as std::system_error.
std::optional<std::string> ReadProcFile(const std::filesystem::path& file);
// The same for a file opened already; it stays open.
std::optional<std::string> ReadProcFile(int fd);
