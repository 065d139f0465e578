#include "foundation/systemreason.h"

#include <cstring>

std::string SystemReason(const std::error_code& ec) {
    if (!ec)
        return {};
    // The system's words without a translation: a program whose toolkit set the user's locale (the
    // dialog) would otherwise give some reasons in the locale's language and others, that the locale's
    // catalogue lacks, in English.
    if (ec.category() == std::generic_category() || ec.category() == std::system_category())
        if (const char* words = ::strerrordesc_np(ec.value()))
            return words;
    return ec.message();
}
