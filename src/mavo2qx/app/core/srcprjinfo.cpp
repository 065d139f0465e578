/*
 * Formats the source-project information: a file's creation time, and a message from the project's
 * path, panel model, PLC types and that time.
 */
#include "app/core/srcprjinfo.h"

#include "foundation/convhelpers.h"
#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/language.h"

#include <ctime>

std::string FormatCreationTime(const std::filesystem::path& file) {
    std::tm created{};
    // A nonzero result from GetFileTimes is taken as failure and gives an empty time.
    if (GetFileTimes(file, &created, nullptr, nullptr) != 0)
        return std::string();
    // tm counts years from 1900 and months from 0, hence the offsets.
    return FormatWString("%4d-%2d-%2d %2d:%2d:%2d", created.tm_year + 1900, created.tm_mon + 1,
                         created.tm_mday, created.tm_hour, created.tm_min, created.tm_sec);
}

std::string FormatSrcPrjInfoText(const _SrcPrjInfo& info, const std::string& creationTime) {
    std::string plcLines;
    int number = 0;
    for (const std::string& type : info.PlcType) {
        // Only the types before the first empty one are listed, numbered from 1.
        if (type.empty())
            break;
        plcLines += FormatWString("%s%d: %s\n", LangText("STR_1030"), ++number, type);
    }
    const std::string path = info.PrjPath.string();
    if (!plcLines.empty())
        return FormatWString("%s%s\n%s%s\n%s%s%s\n", LangText("STR_1031"), path, LangText("STR_1036"),
                             info.HmiType, plcLines, LangText("STR_1038"), creationTime);
    // With no listed PLC the STR_1037 line stands where the PLC lines would be.
    return FormatWString("%s%s\n%s%s\n%s\n%s%s\n", LangText("STR_1031"), path, LangText("STR_1036"),
                         info.HmiType, LangText("STR_1037"), LangText("STR_1038"), creationTime);
}
