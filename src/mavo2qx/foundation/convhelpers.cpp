/*
 * These helpers turn texts of a source project into the forms the target needs: per-language font
 * sizes, translated gallery names, editor and project settings, XPath-selected texts,
 * system-register references in script texts, and the bounding box of a point list. The functions
 * are mostly independent. ParseCharSizeList reads the shared FontSizeList, which has to be filled
 * before its sizes mean more than the default "14". CGalleryNameMap::Apply changes nothing until
 * Load has succeeded. FindSysRegRefs measures each reference it finds through MeasureRegRef.
 */
#include "foundation/convhelpers.h"

#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/xmlload.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace fs = std::filesystem;

namespace {

constexpr char kLangSep = '\x02'; // U+0002 between the texts of a multi-value attribute

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// This counts the ASCII digits starting at `from`, giving 0 when `from` is at or past the end.
std::size_t CountDigits(std::string_view text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    return i - from;
}

// The font size list entry for a cell-size token: the token must be a prefix of one of the size texts.
std::string_view CellSizeToFontSize(std::string_view token) {
    struct Row {
        std::string_view size;
        std::size_t entry;
    };
    // The first row whose size text begins with the token wins. For example, "12" matches "12 12"
    // and gives entry 2, and "24 3" matches "24 32" and gives entry 4. An empty token matches "6
    // 12" and gives entry 0.
    static constexpr Row kRows[] = {{"6 12", 0},  {"8 16", 1},  {"12 12", 2}, {"12 24", 2}, {"16 16", 3},
                                    {"16 32", 3}, {"24 16", 4}, {"24 24", 4}, {"24 32", 4}, {"32 32", 5}};
    for (const Row& row : kRows) {
        if (row.size.starts_with(token)) {
            const std::vector<std::string>& list = FontSizeList();
            // Before the driver has filled the list (or after a short target font library) the default size.
            return row.entry < list.size() ? std::string_view(list[row.entry]) : std::string_view("14");
        }
    }
    return "14";
}

} // namespace

// There is one list for the whole program, returned by reference so it can be filled.
// ParseCharSizeList holds views into its strings, so the list must not change while that function
// runs.
std::vector<std::string>& FontSizeList() {
    static std::vector<std::string> list;
    return list;
}

// The result always has eight sizes joined by seven separators, and tokens after the eighth are
// ignored. A single token fills all eight slots. With two or more tokens the missing slots stay
// "14": with a list whose entry 3 is "18", "20\x0216 16" gives "20", "18", then six "14".
std::string& ParseCharSizeList(std::string& text) {
    // The sizes are views of `text` or of the font size list until the new text is put together.
    std::array<std::string_view, 8> slots;
    slots.fill("14");
    std::size_t tokens = 0;
    for (std::size_t start = 0; tokens < slots.size();) {
        const std::size_t end = text.find(kLangSep, start);
        const std::string_view token =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        const bool plain = !token.empty() && token.find(' ') == std::string_view::npos &&
                           token.find('X') == std::string_view::npos;
        slots[tokens++] = plain ? token : CellSizeToFontSize(token);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // When there are fewer than two tokens, every slot repeats slot 0.
    const auto slot = [&](std::size_t i) { return tokens >= 2 ? slots[i] : slots[0]; };
    // The length is the seven separators plus the length of every piece.
    std::size_t size = slots.size() - 1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        size += slot(i).size();
    }
    // Put together in place: every label of every part has its sizes rewritten.
    std::string result(size, kLangSep);
    // The string starts out filled with separators, so stepping one byte past each piece leaves a
    // separator in place, and the eighth piece ends exactly at the string's end.
    char* out = result.data();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string_view piece = slot(i);
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size() + 1;
    }
    // The text is replaced only after every piece has been copied, because the slots may view its
    // old contents.
    text = std::move(result);
    return text;
}

// The map is cleared and marked unloaded first, so after a failure Apply does nothing. The result
// is the failure reason, or empty on success.
std::string CGalleryNameMap::Load(const fs::path& mapFile) {
    m_names.clear();
    m_loaded = false;
    pugi::xml_document doc;
    if (std::string reason = LoadXmlOrReason(doc, mapFile, XmlFile::Data); !reason.empty())
        return reason;
    for (pugi::xml_node hmi : doc.child("Gallery").children("Hmi"))
        m_names.emplace_back(hmi.attribute("Name").value(), hmi.attribute("EN_Name").value());
    m_loaded = true;
    return {};
}

// Pairs are tried in file order, and only the first occurrence of the first Name found is
// replaced. When nothing is loaded the result is empty and the text is unchanged.
std::string CGalleryNameMap::Apply(std::string& text) const {
    if (!m_loaded) {
        return std::string();
    }
    for (const auto& [name, english] : m_names) {
        const std::size_t at = text.find(name);
        if (at != std::string::npos) {
            text.replace(at, name.size(), english);
            break;
        }
    }
    return text;
}

// HMIType.hmi is looked for through ResolveNoCase in the editor program's folder. The result is
// empty when that folder is empty, the file is absent or does not load, or the codeoem attribute
// is missing.
std::string ReadCodeOem(const fs::path& editorProgram) {
    const fs::path folder = editorProgram.parent_path();
    if (folder.empty()) {
        return std::string();
    }
    const std::optional<fs::path> file = ResolveNoCase(folder, "HMIType.hmi");
    pugi::xml_document doc;
    if (!file || !LoadXmlAnyEncoding(doc, *file)) {
        return std::string();
    }
    return doc.child("HMISet").attribute("codeoem").value();
}

std::string ReadPrjHmiSet(const fs::path& prjFile, int& width, int& height) {
    pugi::xml_document doc;
    if (LoadXmlAnyEncoding(doc, prjFile).status != pugi::status_ok) {
        return std::string();
    }
    return ReadPrjHmiSet(doc, width, height);
}

// Width and height are written before the check, so the caller gets them even when the result is
// empty. They stay untouched only when there is no HmiSet. A side below 240 gives an empty type.
std::string ReadPrjHmiSet(const pugi::xml_node& prjDoc, int& width, int& height) {
    const pugi::xml_node hmiSet = prjDoc.child("project").child("HmiSet");
    if (!hmiSet) {
        return std::string();
    }
    width = TextToInt(hmiSet.attribute("Width").value());
    height = TextToInt(hmiSet.attribute("Height").value());
    if (width < 240 || height < 240) {
        return std::string();
    }
    return hmiSet.attribute("Type").value();
}

// At most PlcType.size() connection types are read, each cut to kTextMax code points. Slots beyond
// the project's connections keep their earlier values. The result is false only when the project
// does not load.
bool ReadSrcPrjInfo(_SrcPrjInfo& info) {
    pugi::xml_document doc;
    if (LoadXmlAnyEncoding(doc, info.PrjPath).status != pugi::status_ok) {
        return false;
    }
    info.HmiType = TruncateCodePoints(doc.select_node("/project/HmiSet/@Type").attribute().value(),
                                      _SrcPrjInfo::kTextMax);
    std::size_t n = 0;
    for (const pugi::xpath_node& type : doc.select_nodes("/project/PlcSet/Connection/PLC/@Type")) {
        if (n == info.PlcType.size()) {
            break;
        }
        info.PlcType[n++] = TruncateCodePoints(type.attribute().value(), _SrcPrjInfo::kTextMax);
    }
    return true;
}

// The prefix is joined without a separator, so prefix "a/" and key "B" give "a/B/WareSoft".
std::string MakeWareSoftPath(std::string_view prefix, std::string_view brandKey) {
    if (brandKey.empty()) {
        return std::string();
    }
    std::string path(prefix);
    path += brandKey;
    path += "/WareSoft";
    return path;
}

// An empty xpath leaves the set as it was. Any other path clears it first, so a path that fails to
// compile leaves it empty. Attributes give their value and elements their text; empty texts are
// skipped, and duplicates collapse in the set.
void CollectNodeTexts(const pugi::xml_document& doc, std::string_view xpath, std::set<std::string>& texts) {
    if (xpath.empty()) {
        return;
    }
    texts.clear();
    pugi::xpath_node_set nodes;
    try {
        nodes = doc.select_nodes(std::string(xpath).c_str());
    } catch (const pugi::xpath_exception&) {
        return; // a path that does not compile selects nothing
    }
    for (const pugi::xpath_node& node : nodes) {
        const char* text = node.attribute() ? node.attribute().value() : node.node().text().get();
        if (*text != '\0') {
            texts.insert(text);
        }
    }
}

// The length is the three name characters plus the digits that follow; a bit suffix is not
// counted. For example, "HSX12.3+" with wordFlag 0 returns 5 and appends ".3" to bitSuffix. "HSX"
// alone returns 3.
int MeasureRegRef(std::string_view text, std::string& bitSuffix, int wordFlag) {
    if (text.size() <= 2) {
        return -1;
    }
    const std::size_t digits = CountDigits(text, 3);
    if (wordFlag == 0 && digits > 0) {
        // A bit reference may carry its bit number after a ".", which is not part of the register.
        const std::size_t dot = 3 + digits;
        if (dot < text.size() && text[dot] == '.' && CountDigits(text, dot + 1) > 0) {
            bitSuffix.append(text.substr(dot, 1 + CountDigits(text, dot + 1)));
        }
    }
    return static_cast<int>(3 + digits);
}

// For any other name, refs is left as it was. refs is cleared for each text, but unmapped gathers
// across calls. For example, in "a=HSX12.3" the ref is {2, "HSX12"}, and if the table lacks
// "HSX12", unmapped gets "HSX12.3".
void FindSysRegRefs(std::string_view text, std::vector<_RegRef>& refs, std::string_view regName,
                    std::set<std::string>& unmapped, const RegisterMap& registerTable) {
    if (regName != "HSW" && regName != "HSX") {
        return;
    }
    const int wordFlag = regName == "HSW" ? 1 : 0;
    refs.clear();
    std::size_t pos = text.find(regName);
    // Positions are stored as int, so any match past INT_MAX ends the search.
    while (pos != std::string_view::npos && pos <= static_cast<std::size_t>(INT_MAX)) {
        std::string suffix;
        const int length = MeasureRegRef(text.substr(pos), suffix, wordFlag);
        if (length < 0) {
            break;
        }
        if (length > 3) {
            const std::string ref(text.substr(pos, static_cast<std::size_t>(length)));
            if (registerTable.find(ref) == registerTable.end()) {
                unmapped.insert(ref + suffix);
            }
            refs.push_back({static_cast<int>(pos), ref});
        }
        // The name alone ("HSW" followed by no digit) is no register reference.
        pos = text.find(regName, pos + static_cast<std::size_t>(length));
    }
}

// The text holds space-separated numbers taken alternately as x and y, and repeated spaces are
// skipped without switching axis. For example, "10 5 3 8" gives "3 5 10 8". A text with no x or no
// y gives an empty result.
std::string CalcBoundingArea(std::string_view points) {
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    bool haveX = false, haveY = false;
    bool isX = true;
    std::size_t start = 0;
    while (start <= points.size()) {
        std::size_t end = points.find(' ', start);
        if (end == std::string_view::npos) {
            end = points.size();
        }
        const std::string_view piece = points.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) {
            continue;
        }
        const int v = TextToInt(piece);
        if (isX) {
            minX = std::min(minX, v);
            maxX = std::max(maxX, v);
            haveX = true;
        } else {
            minY = std::min(minY, v);
            maxY = std::max(maxY, v);
            haveY = true;
        }
        isX = !isX;
    }
    if (!haveX || !haveY) {
        return std::string();
    }
    return std::to_string(minX) + ' ' + std::to_string(minY) + ' ' + std::to_string(maxX) + ' ' +
           std::to_string(maxY);
}
