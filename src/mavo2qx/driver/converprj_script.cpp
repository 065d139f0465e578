// Register references in script texts. Scripts name registers as "@W_" + register (words) or "@B_" +
// register (bits), with a connection number in front of the register for the links after the first
// ("@W_2#HDW100"). Every script text passes four rewriting steps in a fixed order; each works on the result
// of the one before and leaves alone what does not meet its rule.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "foundation/convhelpers.h"
#include "foundation/format.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kNameLen = 3;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// End of the run of decimal digits that starts at `from`.
std::size_t DigitsEnd(const std::string& text, std::size_t from) {
    while (from < text.size() && IsDigit(text[from]))
        ++from;
    return from;
}

// Whether a run of at least four digits names a word of the panel's extended data area (8000 to 30000).
// Runs of any length are read without overflow: more than five significant digits are out of the range.
bool IsExtendedDataWord(std::string_view digits) {
    if (digits.size() < 4)
        return false;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos || digits.size() - first > 5)
        return false;
    int value = 0;
    for (char c : digits.substr(first))
        value = value * 10 + (c - '0');
    return value >= 8000 && value <= 30000;
}

// The reference prefix of a register for connection `connection` (0: the first link, no number).
std::string Pattern(std::string_view head, std::string_view name, int connection) {
    std::string pattern(head);
    if (connection != 0)
        pattern += FormatWString("%d#", connection);
    pattern += name;
    return pattern;
}

// Renames the HDW or HDX register of every reference whose word lies in the extended data area. A bit
// reference needs its "." after the word.
void RenameExtendedData(std::string& text, const std::string& pattern, std::string_view newName, bool bit) {
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        const std::size_t digits = pos + pattern.size();
        const std::size_t end = DigitsEnd(text, digits);
        const bool dotFollows = end < text.size() && text[end] == '.';
        if (IsExtendedDataWord(std::string_view(text).substr(digits, end - digits)) && (!bit || dotFollows))
            text.replace(digits - kNameLen, kNameLen, newName);
        pos = text.find(pattern, end);
    }
}

} // namespace

std::string CConverPrj::ConverScriptText(std::string text) {
    if (text.empty())
        return text;
    ConverScriptHdAddr(text);
    int errCode = 0;
    text = AddrConver.ReplaceRegisterNames(text, errCode);
    ConverScriptSysReg(text);
    ConverScriptAddr(text);
    return text;
}

void CConverPrj::ConverScriptHdAddr(std::string& text) {
    if (text.empty())
        return;
    RenameScriptHdw(text, 0);
    RenameScriptHdx(text, 0);
    for (int connection : SimulatorConnections) {
        RenameScriptHdw(text, connection);
        RenameScriptHdx(text, connection);
    }
}

void CConverPrj::RenameScriptHdw(std::string& text, int connection) {
    RenameExtendedData(text, Pattern("@W_", "HDW", connection), "HAW", false);
}

void CConverPrj::RenameScriptHdx(std::string& text, int connection) {
    RenameExtendedData(text, Pattern("@B_", "HDX", connection), "HAX", true);
}

void CConverPrj::ConverScriptSysReg(std::string& text) {
    if (text.empty())
        return;
    for (const char* name : {"HSW", "HSX"}) {
        std::vector<_RegRef> refs;
        FindSysRegRefs(AsciiUpper(text), refs, name, UnmappedRegisters, RegisterTable);
        // From the last reference back, so that a replacement of another length never moves the places of
        // the references still to come.
        for (auto ref = refs.rbegin(); ref != refs.rend(); ++ref) {
            const auto mapped = RegisterTable.find(ref->Text);
            if (mapped != RegisterTable.end())
                text.replace(static_cast<std::size_t>(ref->Position), ref->Text.size(), mapped->second);
        }
    }
}

void CConverPrj::ConverScriptAddr(std::string& text) {
    if (text.empty())
        return;
    ConverScriptHp(text, 0);
    for (int connection : SimulatorConnections)
        ConverScriptHp(text, connection);
}

void CConverPrj::ConverScriptHp(std::string& text, int connection) {
    ConverScriptHpx(text, connection);
    ConverScriptHpw(text, connection);
}

// A parameter bit of the panel: HPX, zeros, ".", bit number. Only word 0 exists; the target keeps it as
// the word HSX1612.
void CConverPrj::ConverScriptHpx(std::string& text, int connection) {
    const std::string pattern = Pattern("@W_", "HPX", connection);
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        std::size_t scan = pos + pattern.size();
        std::size_t zeros = 0;
        bool dot = false;
        while (scan < text.size()) {
            if (text[scan] == '0' && !dot)
                ++zeros;
            else if (text[scan] == '.' && !dot)
                dot = true;
            else
                break;
            ++scan;
        }
        if (dot && zeros > 0) {
            const std::size_t name = pos + pattern.size() - kNameLen;
            text.replace(name, kNameLen + zeros, "HSX1612");
            scan = scan - (kNameLen + zeros) + 7;
        }
        pos = text.find(pattern, scan);
    }
}

// A parameter word of the panel: HPW and zeros only; the target keeps it as HSW1612.
void CConverPrj::ConverScriptHpw(std::string& text, int connection) {
    const std::string pattern = Pattern("@W_", "HPW", connection);
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        const std::size_t digits = pos + pattern.size();
        const std::size_t end = DigitsEnd(text, digits);
        const std::string_view number = std::string_view(text).substr(digits, end - digits);
        std::size_t next = end;
        if (!number.empty() && number.find_first_not_of('0') == std::string_view::npos) {
            text.replace(digits - kNameLen, kNameLen + number.size(), "HSW1612");
            next = end - (kNameLen + number.size()) + 7;
        }
        pos = text.find(pattern, next);
    }
}
