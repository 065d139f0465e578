// Small helpers that several converters and dialog handlers share: font sizes, gallery names, values read
// from a source project or an editor installation, system-register references in scripts and the bounding
// rectangle of a point list. None keeps state except the font size list.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The process-wide font size list: six texts that the driver refills from the target font library before
// the parts are converted; ParseCharSizeList reads entries 0 to 5. Only the conversion worker uses it.
std::vector<std::string>& FontSizeList();

// Converts a `CharSize` value of a source part (sizes separated by U+0002) into the target's eight sizes
// joined by U+0002: a plain size stays, a cell size ("8 16", "24 32", ...) becomes the matching entry of the
// font size list, anything else "14". Changes `text` in place and returns it.
std::string& ParseCharSizeList(std::string& text);

// The names of the drawing families that parts give in their FigureFile, with the English names of the
// drawings shipped for them: ZEKPath.xml of the data folder.
class CGalleryNameMap {
public:
    // Reads the names of `mapFile`: empty when it loaded, else why not (the map is empty then).
    std::string Load(const std::filesystem::path& mapFile);
    bool Loaded() const { return m_loaded; }

    // Replaces the first name of the map (in its order) that occurs in `text` by its English name. Returns
    // the text, or an empty text (leaving `text` as it is) when the map did not load.
    std::string Apply(std::string& text) const;

private:
    std::vector<std::pair<std::string, std::string>> m_names; // name, English name
    bool m_loaded = false;
};

// The `codeoem` of the HMIType.hmi beside an editor program; empty when there is none.
std::string ReadCodeOem(const std::filesystem::path& editorProgram);

// The panel model (`Type` of HmiSet) of a source project, with its `Width` and `Height` stored in the two
// outputs; empty when either is below 240. A file that does not load or has no HmiSet gives an empty text
// and leaves the outputs as they were.
std::string ReadPrjHmiSet(const std::filesystem::path& prjFile, int& width, int& height);
// The same from the project file's document.
std::string ReadPrjHmiSet(const pugi::xml_node& prjDoc, int& width, int& height);

// What the source-information button shows of a project.
struct _SrcPrjInfo {
    static constexpr std::size_t kTextMax = 259; // characters kept of each text
    std::filesystem::path PrjPath;               // in: the project file
    std::string HmiType;                         // out: the panel model
    std::array<std::string, 10> PlcType;         // out: the PLC types of the first ten connections
};

// Fills the panel model and PLC types of `info` from its project file; false (nothing filled) when the
// file does not load.
bool ReadSrcPrjInfo(_SrcPrjInfo& info);

// prefix + brandKey + "/WareSoft"; empty for an empty brand key.
std::string MakeWareSoftPath(std::string_view prefix, std::string_view brandKey);

// Replaces `texts` with the non-empty texts of the nodes the XPath selects. An empty XPath leaves the set
// as it is; one that does not compile empties it.
void CollectNodeTexts(const pugi::xml_document& doc, std::string_view xpath, std::set<std::string>& texts);

// One system-register reference in a script text: its byte offset and its text (name and number).
struct _RegRef {
    int Position = 0;
    std::string Text;
};

// The length of the register reference at the start of `text` (three letters, then digits); -1 for a text
// of two characters or fewer. In bit form (wordFlag 0) a "." with digits after the number is appended to
// `bitSuffix` and not counted.
int MeasureRegRef(std::string_view text, std::string& bitSuffix, int wordFlag);

// Source system register to target address, as Register.xml gives them.
using RegisterMap = std::map<std::string, std::string, std::less<>>;

// Replaces `refs` with the references to `regName` ("HSW" words or "HSX" bits) in `text`, from the left; a
// reference whose text is no key of `registerTable` goes into `unmapped` with its bit suffix (HSX12.3).
// Any other register name changes nothing.
void FindSysRegRefs(std::string_view text, std::vector<_RegRef>& refs, std::string_view regName,
                    std::set<std::string>& unmapped, const RegisterMap& registerTable);

// "%d %d %d %d" of the smallest x, smallest y, largest x and largest y of a point list "x y x y ...";
// empty when the list has no x or no y.
std::string CalcBoundingArea(std::string_view points);
