#include "foundation/systemreason.h"

#include "foundation/language.h"

#include <string_view>

namespace {

struct ReasonText {
    std::errc Reason;
    std::string_view Id;
};

// EPERM is what some file systems say where others say EACCES: the user's remedy is the same.
constexpr ReasonText kReasonTexts[] = {
    {std::errc::permission_denied, "STR_9890"},         {std::errc::operation_not_permitted, "STR_9890"},
    {std::errc::no_space_on_device, "STR_9891"},        {std::errc::read_only_file_system, "STR_9892"},
    {std::errc::no_such_file_or_directory, "STR_9893"}, {std::errc::file_too_large, "STR_9894"},
};

} // namespace

std::string SystemReason(const std::error_code& ec) {
    if (!ec)
        return {};
    std::string own = ec.message();
    for (const ReasonText& text : kReasonTexts) {
        if (ec != text.Reason)
            continue;
        const std::string words = LangText(text.Id);
        // The English file's words are the system's own: they are said once.
        if (words.empty() || words == own)
            return own;
        return FormatLangText("STR_9895", words, own);
    }
    return own;
}
