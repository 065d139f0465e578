// Value rules of single attributes that the part conversion applies while it maps a part: scale ranges,
// data-format codes, time spans and start times, and the few source settings read before the mapping.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "parts/partvalue.h"
#include "parts/rangetext.h"

#include <string_view>

namespace {

// Integer digits of a scale range by the target format code, and whether the decimals fit beside them.
struct _RangeDigits {
    long long IntDigits = 10;
    bool DecimalsFit = true;
};

_RangeDigits RangeDigits(int formatCode, long long decimals) {
    // Digits a value of the format can show in all; the decimals take theirs from them.
    long long total = 0;
    switch (formatCode) {
    case 103:
        return {4, decimals == 0};
    case 104:
    case 105:
        total = 5;
        break;
    case 204:
    case 205:
        total = 10;
        break;
    case 206:
        total = 7;
        break;
    default:
        return {10, true};
    }
    if (total - decimals < 0)
        return {total, false};
    return {total - decimals, true};
}

// The end of the integer that begins at `pos` (blanks, an optional sign, digits); `pos` when there is none.
std::size_t IntegerEnd(std::string_view text, std::size_t pos) {
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v", pos);
    if (i == std::string_view::npos)
        return pos;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i == digits ? pos : i;
}

// The numbers of a time span "days/hours/minutes" as a scan with "%d/%d/%d" reads them; a number that is
// missing, or follows anything but a "/", counts as 0.
void ReadTimeSpan(std::string_view text, int (&parts)[3]) {
    parts[0] = parts[1] = parts[2] = 0;
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            if (pos >= text.size() || text[pos] != '/')
                return;
            ++pos;
        }
        const std::size_t end = IntegerEnd(text, pos);
        if (end == pos)
            return;
        parts[k] = TextToInt(text.substr(pos, end - pos));
        pos = end;
    }
}

} // namespace

int CConverPrj::ConverMarkRange(int formatCode, std::string& value, int decimals) {
    long long digits = decimals;
    const _RangeDigits range = RangeDigits(formatCode, digits);
    if (!range.DecimalsFit)
        digits = 0;
    const _FloatLimits limits = ReadFloatLimits(value);
    if (limits.Bad)
        AddPartError("STR_9128");
    value = FormatRangeText(formatCode, range.IntDigits, digits, TruncateLimit(limits.Low),
                            TruncateLimit(limits.High));
    return range.DecimalsFit ? 0 : -1;
}

void CConverPrj::ConverPartDataFormat(int wordCount, std::string& value, bool channelFormat) {
    const int v = TextToInt(value);
    int code = v;
    if (CurPartType == "DownList") {
        code = v == 4 ? 103 : 105;
    } else if (v >= 0 && v <= 6) {
        // Target codes by source format: one-word parts, two-word parts, other word counts.
        static constexpr int kOneWord[] = {100, 101, 105, 102, 103, 0, 104};
        static constexpr int kTwoWords[] = {200, 201, 205, 202, 203, 206, 204};
        if (v == 5)
            code = wordCount == 1 || channelFormat ? 206 : 5;
        else if (wordCount == 0)
            code = kOneWord[v];
        else if (wordCount == 1)
            code = kTwoWords[v];
    }
    value = FormatWString("%d", code);
}

bool CConverPrj::UsesStartTime(std::string_view srcPartType) {
    return srcPartType == "AlLogDisp" || srcPartType == "LogDisp" || srcPartType == "HisTrend";
}

bool CConverPrj::ConverStartTimeType(std::string& startTime, const _mavoPartInfo& src) {
    startTime = "0 0 0";
    if (!UsesStartTime(src.PartType))
        return false;
    if (const auto* type = FindAttr(src.Nodes, "General", "StartTimeType")) {
        const int v = TextToInt(*type);
        if (v == 2)
            startTime = "1 1 1";
        else if (v == 3)
            startTime = "1 1 2";
    }
    return true;
}

void CConverPrj::ConverTimeSpan(std::string& value) {
    int span[3];
    ReadTimeSpan(value, span);
    // The target keeps one unit: days (2), hours (1) or minutes (0), the largest one the source uses.
    if (span[0] > 0)
        value = FormatWString("%d/%d", span[0], 2);
    else if (span[1] > 0)
        value = FormatWString("%d/%d", span[1], 1);
    else
        value = FormatWString("%d/%d", span[2] > 0 ? span[2] : 1, 0);
}

void CConverPrj::GetGridDefaultValue(const std::string& attr, std::string& value) {
    const std::string_view a = attr;
    if (a == "RowHeadColor" || a == "ColHeadColor" || a == "FormLineColor" || a == "AlternateColor")
        value = "0x0 0";
    else if (a == "HasRowHead" || a == "HasColHead" || a == "CustomWidth" || a == "RowHeadHeight" ||
             a == "ColHeadWidth")
        value = "0";
}

bool CConverPrj::HasTextMoveZoom(const MavoNodeMap& srcNodes) {
    const auto* address = FindAttr(srcNodes, "MoveZoom", "MoveAddrMZ");
    return address != nullptr && !address->empty();
}

int CConverPrj::GetMeterDecimalPoint(const MavoNodeMap& srcNodes) {
    const auto* decimals = FindAttr(srcNodes, "Graphics", "DecimalPoint");
    return decimals != nullptr ? TextToInt(*decimals) : 0;
}
