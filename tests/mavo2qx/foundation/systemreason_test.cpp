// The reason the system gives for a failed file operation, as a message says it: the interface language's
// words for the common reasons with the system's own words beside them, any other reason in the system's
// words alone. The process speaks the shipped SoftLang.INI's language, Chinese.
#include "foundation/language.h"
#include "foundation/systemreason.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(SystemReasonTest, CommonReasonsInTheInterfaceLanguage) {
    ASSERT_EQ(GetLanguageTable().GetLanguageId(), 0);
    const struct {
        std::error_code reason;
        const char* shown;
    } cases[] = {
        {std::make_error_code(std::errc::permission_denied), "没有权限（Permission denied）"},
        {std::make_error_code(std::errc::operation_not_permitted), "没有权限（Operation not permitted）"},
        {std::make_error_code(std::errc::no_space_on_device), "磁盘空间不足（No space left on device）"},
        {std::make_error_code(std::errc::read_only_file_system), "文件系统是只读的（Read-only file system）"},
        {std::make_error_code(std::errc::no_such_file_or_directory),
         "文件或文件夹不存在（No such file or directory）"},
        {std::make_error_code(std::errc::file_too_large), "文件过大（File too large）"},
        // What std::filesystem gives: the system's category.
        {std::error_code(EACCES, std::system_category()), "没有权限（Permission denied）"},
        {std::make_error_code(std::errc::too_many_files_open), "Too many open files"},
        {std::error_code(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemReason(c.reason), c.shown) << c.reason.message();
}

} // namespace
