// The reason the system gives for a failed file operation, as a message says it: the system's own words for
// every reason, whatever the interface language. The process speaks the shipped SoftLang.INI's language,
// Chinese, so that a reason the language file once had words for would show them here.
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(SystemReasonTest, EveryReasonInTheSystemsOwnWords) {
    ASSERT_EQ(GetLanguageTable().GetLanguageId(), 0);
    const struct {
        std::error_code reason;
        const char* shown;
    } cases[] = {
        {std::make_error_code(std::errc::permission_denied), "Permission denied"},
        {std::make_error_code(std::errc::operation_not_permitted), "Operation not permitted"},
        {std::make_error_code(std::errc::no_space_on_device), "No space left on device"},
        {std::make_error_code(std::errc::read_only_file_system), "Read-only file system"},
        {std::make_error_code(std::errc::no_such_file_or_directory), "No such file or directory"},
        {std::make_error_code(std::errc::file_too_large), "File too large"},
        {std::make_error_code(std::errc::io_error), "Input/output error"},
        {std::make_error_code(std::errc::too_many_files_open), "Too many open files"},
        // What std::filesystem gives: the system's category.
        {std::error_code(EACCES, std::system_category()), "Permission denied"},
        // A reason of the program's own.
        {NotRegularFileError(), "not a regular file"},
        {std::error_code(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemReason(c.reason), c.shown) << c.reason.message();
}

} // namespace
