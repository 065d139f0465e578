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

// A script text put together anew from the left, with some of its pieces replaced: a replacement of another
// length never moves the rest of the text, as one in place would for every reference.
class CRebuiltText {
public:
    explicit CRebuiltText(const std::string& text) : m_text(text) {}

    // `length` bytes at `at`, which is not before the end of the piece replaced last, become `with`.
    void Replace(std::size_t at, std::size_t length, std::string_view with) {
        if (!m_replaced)
            m_out.reserve(m_text.size() + m_text.size() / 4);
        m_replaced = true;
        m_out.append(m_text, m_copied, at - m_copied).append(with);
        m_copied = at + length;
    }

    // Puts the new text in the place of the one it was made from, when anything was replaced.
    void Finish(std::string& text) {
        if (!m_replaced)
            return;
        m_out.append(m_text, m_copied);
        text = std::move(m_out);
    }

private:
    const std::string& m_text;
    std::string m_out;
    std::size_t m_copied = 0;
    bool m_replaced = false;
};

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
        CRebuiltText rebuilt(text);
        for (const _RegRef& ref : refs) {
            const auto mapped = RegisterTable.find(ref.Text);
            if (mapped != RegisterTable.end())
                rebuilt.Replace(static_cast<std::size_t>(ref.Position), ref.Text.size(), mapped->second);
        }
        rebuilt.Finish(text);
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
    CRebuiltText rebuilt(text);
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
        if (dot && zeros > 0)
            rebuilt.Replace(pos + pattern.size() - kNameLen, kNameLen + zeros, "HSX1612");
        pos = text.find(pattern, scan);
    }
    rebuilt.Finish(text);
}

// A parameter word of the panel: HPW and zeros only; the target keeps it as HSW1612.
void CConverPrj::ConverScriptHpw(std::string& text, int connection) {
    const std::string pattern = Pattern("@W_", "HPW", connection);
    CRebuiltText rebuilt(text);
    std::size_t pos = text.find(pattern);
    while (pos != std::string::npos) {
        const std::size_t digits = pos + pattern.size();
        const std::size_t end = DigitsEnd(text, digits);
        const std::string_view number = std::string_view(text).substr(digits, end - digits);
        if (!number.empty() && number.find_first_not_of('0') == std::string_view::npos)
            rebuilt.Replace(digits - kNameLen, kNameLen + number.size(), "HSW1612");
        pos = text.find(pattern, end);
    }
    rebuilt.Finish(text);
}
