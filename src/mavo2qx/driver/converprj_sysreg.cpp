// System registers of the panel (HDW/HDX, HSW/HSX, HPW/HPX): fixed renaming rules and the Register.xml
// table. Every converter that handles an address tries this first; a non-zero result sends the address
// on to the address converter, which reports what it cannot map.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::size_t kNameLen = 3;

bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Value of a digit string, or -1 when it does not fit the ranges these rules test (the word numbers
// compared here never have more than five digits; leading zeros do not count).
long DigitValue(std::string_view digits) {
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos)
        return 0;
    digits.remove_prefix(first);
    if (digits.size() > 9)
        return -1;
    long value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool InHdRange(std::string_view digits) {
    const long value = DigitValue(digits);
    return value >= 8000 && value <= 30000;
}

// Position of an HDW or HDX name that the renaming may take: present, and not followed by exactly one
// character.
std::size_t FindHdName(const std::string& addr, const char* name) {
    const std::size_t pos = addr.find(name);
    if (pos == std::string::npos || addr.size() - pos - kNameLen == 1)
        return std::string::npos;
    return pos;
}

} // namespace

int CConverPrj::LoadRegisterTable() {
    const std::filesystem::path path = m_dataDir / "Register.xml";
    pugi::xml_document doc;
    if (const std::string reason = LoadXmlOrReason(doc, path, XmlFile::Data); !reason.empty()) {
        MAVO_LOG_ERROR("加载Register.xml失败: " << path.string() << ": " << reason);
        NoteTableFailure(path, reason);
        return -1;
    }
    for (const pugi::xpath_node& hit : doc.select_nodes("/Register/Reg")) {
        const pugi::xml_attribute first = hit.node().first_attribute();
        if (first)
            RegisterTable[first.name()] = first.value();
    }
    if (RegisterTable.empty()) {
        NoteTableFailure(path, LangText("STR_9767"));
        return -2;
    }
    return 0;
}

int CConverPrj::ConverHdAddr(std::string& addr) {
    if (addr.size() <= 6)
        return -1;
    int kind = 1;
    std::size_t pos = FindHdName(addr, "HDW");
    if (pos == std::string::npos) {
        kind = 0;
        pos = FindHdName(addr, "HDX");
    }
    if (pos == std::string::npos)
        return -2;
    // Only a station prefix ("1#", "12#") or a single leading character may stand in front of the name.
    if (pos > 1 && addr[pos - 1] != '#')
        return -3;
    return RenameHdRegister(addr, kind, pos);
}

int CConverPrj::RenameHdRegister(std::string& addr, int kind, std::size_t pos) {
    const std::string_view rest = std::string_view(addr).substr(pos + kNameLen);
    if (kind == 1) {
        if (!AllDigits(rest))
            return -6;
        if (!InHdRange(rest))
            return -1;
        addr.replace(pos, kNameLen, "HAW");
        return 0;
    }
    const std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos)
        return -2;
    const std::string_view word = rest.substr(0, dot);
    const std::string_view bit = rest.substr(dot + 1);
    if (word.empty())
        return -3;
    if (!AllDigits(word))
        return -4;
    if (bit.empty())
        return -5;
    if (!AllDigits(bit))
        return -6;
    if (!InHdRange(word))
        return -1;
    addr.replace(pos, kNameLen, "HAX");
    return 0;
}

int CConverPrj::ConverSysRegAddr(std::string& addr) {
    if (ConverHdAddr(addr) == 0)
        return 0;

    static constexpr std::string_view kNames[] = {"HSW", "HSX", "HPW", "HPX"};
    std::size_t pos = std::string::npos;
    std::string_view name;
    for (std::string_view candidate : kNames) {
        pos = addr.find(candidate);
        if (pos != std::string::npos) {
            name = candidate;
            break;
        }
    }
    if (pos == std::string::npos)
        return -2;
    if (addr.size() - pos <= kNameLen)
        return -3;

    const bool isBit = name[2] == 'X';
    const std::string_view number = std::string_view(addr).substr(pos + kNameLen);
    std::string_view word = number;
    std::string_view bit;
    if (!isBit) {
        if (!AllDigits(number))
            return -7;
    } else {
        const std::size_t dot = number.find('.');
        if (dot == std::string_view::npos)
            return -4;
        word = number.substr(0, dot);
        bit = number.substr(dot + 1);
        if (!AllDigits(word))
            return -5;
        if (bit.empty())
            return -6;
        if (!AllDigits(bit))
            return -7;
    }

    const std::string bitSuffix = isBit ? "." + std::string(bit) : std::string();
    std::string replacement;
    if (name[1] == 'S') {
        const std::string key = std::string(name) + std::string(word);
        const auto it = RegisterTable.find(key);
        if (it == RegisterTable.end()) {
            UnmappedRegisters.insert(key + bitSuffix);
            return -5;
        }
        replacement = it->second;
    } else {
        if (DigitValue(word) != 0)
            return -5;
        replacement = isBit ? "HSX1612" : "HSW1612";
    }
    addr = addr.substr(0, pos) + replacement + bitSuffix;
    return 0;
}
