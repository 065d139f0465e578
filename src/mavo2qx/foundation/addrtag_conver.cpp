// Converting addresses: one address of a part or section, address-library type numbers, the split of
// an address into prefix and number, and the register references of script texts.
#include "foundation/addrtag.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/numtext.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

// Register names and the system-register tags are ASCII; other bytes (UTF-8 sequences of a name typed
// in another script) are left as they are and simply match nothing.
char AsciiToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char AsciiToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiToLower);
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiToUpper);
    return out;
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return AsciiToLower(a) == AsciiToLower(b); });
}

bool IsAllDigits(std::string_view text, bool allowEmpty) {
    return (allowEmpty || !text.empty()) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The register or type number a text begins with; nullopt for a number beyond the int range, which no
// register has (forty digits of a hostile address must not stand for some real register number).
std::optional<int> RegisterNumber(std::string_view text) {
    const int value = TextToInt(text);
    if (value == std::numeric_limits<int>::max() || value == std::numeric_limits<int>::min()) {
        return std::nullopt;
    }
    return value;
}

// Attributes whose address may be preceded by a word and a space that stays in front of it.
constexpr std::array<std::string_view, 4> kLeadingWordAttrs{"IndirectAddrR", "IndirectAddrW", "ListTrig",
                                                            "CustomAddr"};

// The part of `text` up to and including the first `separator`, removed from `text`; empty when the
// separator is absent.
std::string_view SplitOffThrough(std::string_view& text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view part = text.substr(0, at + 1);
    text.remove_prefix(at + 1);
    return part;
}

// A station ("3#") or link ("2:") part must carry a number in front of its separator.
bool IsNumberedPrefix(std::string_view part) {
    return part.empty() || IsAllDigits(part.substr(0, part.size() - 1), false);
}

} // namespace

std::string_view CAddrConver::TypeSuffix(int Type) {
    switch (Type) {
    case 1:
        return "_B";
    case 2:
        return "_D";
    default:
        return {};
    }
}

bool CAddrConver::IsAddrTagName(int& kind, std::string& showName, std::string_view name) const {
    kind = 0;
    showName.clear();
    if (const auto bit = m_bitTagNames.find(name); bit != m_bitTagNames.end()) {
        showName = bit->second;
        return true;
    }
    if (const auto word = m_wordTagNames.find(name); word != m_wordTagNames.end()) {
        kind = 1;
        showName = word->second;
        return true;
    }
    return false;
}

std::string CAddrConver::ConverAddr(int& errorCode, std::string& errorText, int kind,
                                    std::string_view attrName, std::string_view address,
                                    std::string_view subject) const {
    errorCode = kAddrOk;
    errorText.clear();
    if (address.empty() || m_registerMap.empty()) {
        return std::string(address);
    }
    std::string showName;
    if (kind == -1) {
        if (!IsAddrTagName(kind, showName, attrName)) {
            return std::string(address);
        }
        errorText = showName;
    }
    if (!subject.empty())
        showName = subject;
    else if (showName.empty())
        showName = attrName;

    const std::string lower = AsciiLower(address);
    const bool recipeIsSystem = RpwFlag != 1 && lower.find("rpw") != std::string::npos;
    if (lower.find("hsw") != std::string::npos || lower.find("hpw") != std::string::npos ||
        lower.find("hsx") != std::string::npos || lower.find("hpx") != std::string::npos || recipeIsSystem) {
        // Of the system registers only the first word and bit of the panel's parameter block have a fixed
        // place in the target; the others go through the system-register table before they get here.
        if (const std::size_t at = lower.find("hpx"); at != std::string::npos) {
            std::string_view rest = std::string_view(lower).substr(at + 3);
            const std::size_t dot = rest.find('.');
            const std::string_view word =
                dot == std::string_view::npos ? std::string_view{} : rest.substr(0, dot);
            const std::string_view bit =
                dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
            if (!word.empty() && IsAllDigits(word, false) && IsAllDigits(bit, true) &&
                word.find_first_not_of('0') == std::string_view::npos) {
                return lower.substr(0, at) + "HSX1612." + std::string(bit);
            }
        }
        if (const std::size_t at = lower.find("hpw"); at != std::string::npos) {
            const std::string_view rest = std::string_view(lower).substr(at + 3);
            if (IsAllDigits(rest, false) && rest.find_first_not_of('0') == std::string_view::npos) {
                return lower.substr(0, at) + "HSW1612";
            }
        }
        errorCode = kAddrSysRegister;
        errorText = FormatLangText("STR_5000", showName, address);
        return std::string(address);
    }

    if (m_addrLibNames.find(address) != m_addrLibNames.end()) {
        return std::string(address); // a name of the address library, converted with the library
    }
    std::string_view rest = address;
    std::string_view leading;
    if (std::find(kLeadingWordAttrs.begin(), kLeadingWordAttrs.end(), attrName) != kLeadingWordAttrs.end()) {
        leading = SplitOffThrough(rest, ' ');
    }
    const std::string_view station = SplitOffThrough(rest, '#');
    const std::string_view colon = SplitOffThrough(rest, ':');
    std::string converted(rest);
    if (MapRegister(kind, converted, leading, station, colon)) {
        if (!IsNumberedPrefix(station) || !IsNumberedPrefix(colon)) {
            errorCode = kAddrBadPrefix;
            errorText = FormatLangText("STR_5005", showName, address);
        }
        return converted;
    }
    // Kept whole, station and link included, in the part and in the message: the user looks for the address
    // as the source project writes it.
    errorCode = kAddrNoRegister;
    if (m_registerTypes.find(AsciiUpper(address.substr(0, 3))) == m_registerTypes.end()) {
        errorText = FormatLangText("STR_5001", showName, address);
    } else {
        errorText = FormatLangText("STR_5004", showName, address);
    }
    return std::string(address);
}

bool CAddrConver::MapRegister(int kind, std::string& address, std::string_view leading,
                              std::string_view station, std::string_view colon) const {
    for (const _RegisterMapInfo& row : m_registerMap) {
        if (row.kind == kind && StartsWithAsciiNoCase(address, row.SrcRid)) {
            std::string result;
            result.reserve(leading.size() + station.size() + colon.size() + row.Rid.size() + address.size() +
                           2);
            result.append(leading).append(station).append(colon).append(row.Rid);
            result.append(address, row.SrcRid.size()).append(TypeSuffix(row.Type));
            address = std::move(result);
            return true;
        }
    }
    return false;
}

std::string CAddrConver::ConverLibAddr(std::string_view typeLetter, std::string_view number,
                                       int& errorCode) const {
    errorCode = kAddrOk;
    if (number.empty() || m_registerMap.empty()) {
        return std::string(number);
    }
    const std::optional<int> value = RegisterNumber(number);
    const int kind = typeLetter == "W" || typeLetter == "w" ? 1 : 0;
    if (value) {
        for (const _RegisterMapInfo& row : m_registerMap) {
            if (row.kind == kind && row.SrcIndex == *value) {
                return FormatWString("%d", row.Index);
            }
        }
    }
    errorCode = kAddrNoRegister;
    return std::string(number);
}

bool CAddrConver::SplitStationAddr(std::string& address, std::string& prefix, std::string& number) const {
    std::size_t cut = address.find('#');
    if (const std::size_t colon = address.find(':'); colon != std::string::npos) {
        cut = colon;
    }
    prefix = cut == std::string::npos ? std::string() : address.substr(0, cut + 1);
    address.erase(0, prefix.size());
    for (const _RegisterMapInfo& row : m_registerMap) {
        const std::string_view name = row.SrcRid;
        if (address.starts_with(name) && IsAllDigits(std::string_view(address).substr(name.size()), true)) {
            prefix += name;
            number = address.substr(name.size());
            return true;
        }
    }
    return false;
}

int CAddrConver::GetRegisterNumber(std::string& address) const {
    for (const _RegisterMapInfo& row : m_registerMap) {
        if (address.starts_with(row.SrcRid)) {
            const std::optional<int> number =
                RegisterNumber(std::string_view(address).substr(row.SrcRid.size()));
            if (!number) {
                return -1; // a number no register can have; the caller reports the address as it is
            }
            address.resize(row.SrcRid.size());
            return *number;
        }
    }
    return -1;
}

std::string CAddrConver::ReplaceRegisterNames(std::string_view text, int& errorCode) const {
    errorCode = kAddrOk;
    if (text.empty() || m_registerMap.empty()) {
        return std::string(text);
    }
    // One pass over the text, so that a name already rewritten is never taken up again by a later row.
    // A reference is "@W_" (word) or "@B_" (bit), an optional connection number and "#", the register
    // name and its number; it converts as a part address does: the first row whose name begins it.
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find('@', pos);
        if (at == std::string_view::npos) {
            break;
        }
        out.append(text, pos, at - pos);
        pos = at + 1;
        const std::string_view head = text.substr(at, 3);
        if (head != "@W_" && head != "@B_") {
            out += '@';
            continue;
        }
        const int kind = head[1] == 'W' ? 1 : 0;
        std::size_t name = at + 3;
        const std::size_t digitsEnd = text.find_first_not_of("0123456789", name);
        if (digitsEnd != std::string_view::npos && digitsEnd > name && text[digitsEnd] == '#') {
            name = digitsEnd + 1; // connection number
        }
        out.append(text, at, name - at);
        pos = name;
        for (const _RegisterMapInfo& row : m_registerMap) {
            if (row.kind != kind || !text.substr(name).starts_with(row.SrcRid)) {
                continue;
            }
            std::size_t end = name + row.SrcRid.size();
            const std::size_t numberEnd = std::min(text.find_first_not_of("0123456789.", end), text.size());
            out += row.Rid;
            if (numberEnd > end) {
                out.append(text, end, numberEnd - end).append(TypeSuffix(row.Type));
                end = numberEnd;
            }
            pos = end;
            break;
        }
    }
    out.append(text, std::min(pos, text.size()));
    return out;
}
