// The reason the system gives for a failed file operation, as the user reads it: its own words (strerror's,
// which are English) for any reason, and, in front of them, the interface language's words for the common
// ones a user meets (no permission, a full disk, a read-only file system, a missing file, a file too large).
#pragma once

#include <string>
#include <system_error>

// The reason of `ec` for a message: "没有权限（Permission denied）" in Chinese, "Permission denied" in
// English; the system's words alone for a reason the language file has no words for, or when no language
// file is loaded. Empty for no error.
std::string SystemReason(const std::error_code& ec);
