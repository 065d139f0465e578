// The report page's data: Report.xml turned into the three-level tree that index.html in ReportFile reads
// from data.js ("var data = [...]"). Each node is {"a_attr": {"style": "color:..."}, "children": [...],
// "text": caption}; a parent takes the colour of its worst child, so a red finding shows through to the top.
// Behind the tree, data.js holds the report's counts under the names that mavo2qx-cli --json uses:
//   var counts = {"error_items":..,"items":..,"summary_errors":..,"summary_warnings":..,"warning_items":..}
// (the items of the report and its warning and error items; the Summary's Alarm and Error).
#pragma once

#include <cstdint>
#include <filesystem>
#include <json/value.h>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

struct _ReportNodeInfo {
    std::int32_t ScreenID = 0;
    std::string Caption; // UTF-8
    std::string Color;   // "color:black", "color:blue" or "color:red"
};

// The colour name of an item's ErrorType: warnings blue, errors red, everything else black.
const char* ErrorTypeColor(int errorType);

// One object per export: ReadReport once (when Report.xml loaded), then ToJsFile once.
class CXml2Json {
public:
    CXml2Json() = default;
    CXml2Json(const CXml2Json&) = delete;
    CXml2Json& operator=(const CXml2Json&) = delete;
    virtual ~CXml2Json() = default;

    void ReadReport(const pugi::xml_document& report);

    // Writes "var data = " and the styled JSON of the tree (null when nothing was read), and the counts of
    // a report that was read, whole or not at all. 0 when the file was written.
    int ToJsFile(const std::filesystem::path& dataFile);

    // The JSON text of the last ToJsFile.
    const std::string& JsonText() const { return m_json; }

private:
    using NodeList = std::vector<_ReportNodeInfo>;
    using ChildMap = std::map<std::string, NodeList>;

    void ReadLevel1(const pugi::xml_node& level1);
    void ReadLevel2(const pugi::xml_node& level2);
    void AddRecord(const pugi::xml_node& item, int level);
    void UpdateColors(int level);
    Json::Value BuildRoot() const;

    NodeList m_level1;
    NodeList m_level2;
    NodeList m_level3;
    ChildMap m_level1Children;
    ChildMap m_level2Children;
    // Equal screen ids keep their order of insertion, so a screen's findings come in document order.
    std::multimap<std::int32_t, ChildMap> m_screenChildren;
    Json::Value m_counts; // null until a report is read
    std::string m_json;
};
