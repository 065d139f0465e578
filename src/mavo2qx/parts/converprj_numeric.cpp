// Display formats of numeric parts: the second-word format addresses of a fixed format, and the input
// limits, which the source keeps per display type (plain integers or single-precision bit patterns) and the
// target as one range text with the display type and the digit counts in front.
#include "driver/converprj.h"
#include "foundation/numtext.h"
#include "parts/partvalue.h"
#include "parts/rangetext.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <string_view>

namespace {

// Decimal digits beyond this many mean nothing to a display of at most ten digits; keeping them in bounds
// keeps the scale factors finite and the formatted limits short.
constexpr long long kMaxDecimals = 16;

// The signed 64-bit integer at the start of a text (blanks, sign, digits); a number beyond the range gives
// the nearest value, no number gives 0.
long long TextToInt64(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\n\r\f\v");
    if (i == std::string_view::npos)
        return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    constexpr unsigned long long kLimit = 9223372036854775808ULL; // 2^63
    unsigned long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(kLimit, magnitude * 10 + static_cast<unsigned>(text[i] - '0'));
    if (negative)
        return magnitude >= kLimit ? std::numeric_limits<long long>::min()
                                   : -static_cast<long long>(magnitude);
    return magnitude >= kLimit ? std::numeric_limits<long long>::max() : static_cast<long long>(magnitude);
}

// A limit with `decimals` digits after the point, the point taken out: the limit in units of the last digit,
// as display types 103 and 203 keep it.
long long DecimalDigitsOf(float limit, int decimals) {
    std::string text = FormatFixed(limit, decimals);
    std::erase(text, '.');
    return TextToInt64(text);
}

// Limits of display types 104, 105, 204 and 205: the value scaled by 10^decimals, held within what the
// display type can store, written as a whole number.
std::string ScaledLimits(int type, long long intDigits, int decimals, float low, float high) {
    if (decimals > 6) {
        // Beyond six decimals a float cannot tell the digits apart; a half unit of the next digit keeps the
        // rounding of the scaled value away from the boundary.
        const float margin = static_cast<float>(5.5 / std::pow(10.0, decimals + 1));
        low = low < 0 ? low + margin : low - margin;
        high = high < 0 ? high + margin : high - margin;
    }
    const auto scale = static_cast<float>(std::pow(10.0, decimals));
    double lo = static_cast<double>(scale) * low;
    double hi = static_cast<double>(scale) * high;
    const long long digits = intDigits + decimals;
    if (type == 104 && decimals > 0) {
        lo = std::max(lo, -32768.0);
        hi = std::min(hi, 32767.0);
    } else if (type == 105 && decimals > 0 && hi > 65535.0) {
        hi = 65535.0;
    } else if ((type == 104 || type == 204) && digits == 10) {
        if (lo < -2147483647.0)
            lo = -2147483648.0;
        hi = std::min(hi, 2147483647.0);
    } else if ((type == 105 || type == 205) && digits == 10) {
        hi = std::min(hi, 4294967295.0);
    }
    return fmt::format("{:04d} {:02d} {:02d} {} {}", type, intDigits, decimals, FormatFixed(lo, 0),
                       FormatFixed(hi, 0));
}

} // namespace

int CConverPrj::ConverNumericFormat(MavoNodeMap& srcNodes) {
    // A fixed format takes nothing from the format addresses.
    if (MavoAttrMap* format = FindNode(srcNodes, "DispFormat")) {
        const auto isVar = format->find(std::string_view("IsVar"));
        if (isVar != format->end() && isVar->second.view() == "0") {
            for (std::string_view attr : {"HWordAddr1", "LWordAddr1"})
                if (const auto it = format->find(attr); it != format->end())
                    it->second = "";
        }
    }
    const auto* isInput = FindAttr(srcNodes, "General", "IsInput");
    return isInput != nullptr ? TextToInt(*isInput) : 0;
}

void CConverPrj::ConverNumericDataLimit(NodeMap& nodes) {
    if (FindNode(nodes, "General") == nullptr)
        return;
    const std::string* digitCount = FindAttr(nodes, "DispFormat", "DigitCount");
    const std::string* dispType = FindAttr(nodes, "DispFormat", "DispType");
    std::string* dataLimit = FindAttr(nodes, "DispFormat", "DataLimit");
    if (digitCount == nullptr || dispType == nullptr || dataLimit == nullptr)
        return;

    // Digit counts that are missing count as 0; negative ones mean none.
    int counts[2] = {0, 0};
    ScanInts(*digitCount, counts);
    const long long intDigits = counts[0];
    const int decimals = static_cast<int>(std::clamp<long long>(counts[1], 0, kMaxDecimals));
    const int type = TextToInt(*dispType);

    switch (type) {
    case 100:
    case 101:
    case 102:
    case 200:
    case 201:
    case 202: {
        std::uint64_t limits[2] = {0, 0};
        if (ScanUnsigned(*dataLimit, limits) < 2)
            AddPartError("STR_9128");
        *dataLimit =
            fmt::format("{:04d} {:02d} {:02d} {:x} {:x}", type, intDigits, decimals,
                        static_cast<std::uint32_t>(limits[0]), static_cast<std::uint32_t>(limits[1]));
        break;
    }
    case 206: {
        const _FloatLimits limits = ReadFloatLimits(*dataLimit);
        if (limits.Bad)
            AddPartError("STR_9128");
        if (intDigits + decimals > 7)
            AddPartError("STR_4537");
        *dataLimit = fmt::format("{:04d} {:02d} {:02d} {} {}", type, intDigits, decimals,
                                 FormatFixed(limits.Low, decimals), FormatFixed(limits.High, decimals));
        break;
    }
    case 103:
    case 203: {
        const _FloatLimits limits = ReadFloatLimits(*dataLimit);
        if (limits.Bad)
            AddPartError("STR_9128");
        *dataLimit = FormatRangeText(type, intDigits, decimals, DecimalDigitsOf(limits.Low, decimals),
                                     DecimalDigitsOf(limits.High, decimals));
        break;
    }
    case 104:
    case 105:
    case 204:
    case 205: {
        const _FloatLimits limits = ReadFloatLimits(*dataLimit);
        if (limits.Bad)
            AddPartError("STR_9128");
        *dataLimit = ScaledLimits(type, intDigits, decimals, limits.Low, limits.High);
        break;
    }
    default:
        dataLimit->clear();
        break;
    }
}
