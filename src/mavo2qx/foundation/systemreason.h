// The reason the system gives for a failed file operation, as the user reads it: the system's own words
// (strerror's, which are English), in every interface language and whatever the locale, so that one reason
// always reads the same, beside any other.
#pragma once

#include <string>
#include <system_error>

// The reason of `ec` for a message: "Permission denied", "Input/output error", in Chinese as in English.
// Empty for no error.
std::string SystemReason(const std::error_code& ec);
