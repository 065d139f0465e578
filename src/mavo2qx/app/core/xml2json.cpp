#include "app/core/xml2json.h"

#include "app/core/report.h"
#include "foundation/fileio.h"
#include "foundation/log.h"

#include <cctype>
#include <json/json.h>

namespace {

_ReportNodeInfo ReadNode(const pugi::xml_node& item) {
    _ReportNodeInfo node;
    node.ScreenID = item.attribute("ScreenID").as_int(0);
    node.Caption = item.attribute("caption").as_string();
    node.Color = std::string("color:") + ErrorTypeColor(item.attribute("ErrorType").as_int(0));
    return node;
}

// A parent shows its worst child: red before blue; a parent of black children keeps its own colour.
void RaiseColor(_ReportNodeInfo& parent, const std::vector<_ReportNodeInfo>& children) {
    bool blue = false;
    for (const _ReportNodeInfo& child : children) {
        if (child.Color == "color:red") {
            parent.Color = "color:red";
            return;
        }
        blue = blue || child.Color == "color:blue";
    }
    if (blue)
        parent.Color = "color:blue";
}

// jsoncpp writes the escapes of control characters in lower case; the page's data has always had them
// in upper case. Outside strings the text has no backslash, so every backslash starts an escape.
void UppercaseUnicodeEscapes(std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '\\')
            continue;
        if (text[i + 1] == 'u')
            for (std::size_t k = i + 2; k < i + 6 && k < text.size(); ++k)
                text[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
        ++i; // the escaped character, which may itself be a backslash
    }
}

} // namespace

const char* ErrorTypeColor(int errorType) {
    switch (errorType) {
    case 1:
    case 3:
        return "blue";
    case 2:
    case 4:
    case 5:
        return "red";
    default:
        return "black";
    }
}

void CXml2Json::AddRecord(const pugi::xml_node& item, int level) {
    switch (level) {
    case 1:
        m_level1.push_back(ReadNode(item));
        break;
    case 2:
        m_level2.push_back(ReadNode(item));
        break;
    case 3:
        m_level3.push_back(ReadNode(item));
        break;
    default:
        break;
    }
}

void CXml2Json::ReadReport(const pugi::xml_document& report) {
    const pugi::xml_node root = report.child("Report");
    const ReportItemCounts counts = CountReportItems(root);
    m_counts = Json::Value(Json::objectValue);
    m_counts["items"] = counts.Items;
    m_counts["warning_items"] = counts.WarningItems;
    m_counts["error_items"] = counts.ErrorItems;
    m_counts["summary_warnings"] = root.child("Summary").attribute("Alarm").as_int(0);
    m_counts["summary_errors"] = root.child("Summary").attribute("Error").as_int(0);
    for (const pugi::xpath_node& level1 : report.select_nodes("Report/pLevel")) {
        AddRecord(level1.node(), 1);
        ReadLevel1(level1.node());
        if (!m_level2.empty()) {
            m_level1Children.try_emplace(m_level1.back().Caption, m_level2);
            UpdateColors(1);
            m_level2.clear();
        }
    }
}

void CXml2Json::ReadLevel1(const pugi::xml_node& level1) {
    for (const pugi::xpath_node& level2 : level1.select_nodes(".//nLevel1")) {
        AddRecord(level2.node(), 2);
        ReadLevel2(level2.node());
        if (!m_level3.empty()) {
            m_level2Children.try_emplace(m_level2.back().Caption, m_level3);
            UpdateColors(2);
            m_screenChildren.emplace(m_level2.back().ScreenID, m_level2Children);
            m_level2Children.clear();
            m_level3.clear();
        }
    }
}

void CXml2Json::ReadLevel2(const pugi::xml_node& level2) {
    for (const pugi::xpath_node& level3 : level2.select_nodes(".//nLevel2"))
        AddRecord(level3.node(), 3);
}

void CXml2Json::UpdateColors(int level) {
    NodeList* records = level == 1 ? &m_level1 : level == 2 ? &m_level2 : nullptr;
    if (records == nullptr)
        return;
    const ChildMap& children = level == 1 ? m_level1Children : m_level2Children;
    for (_ReportNodeInfo& record : *records)
        if (const auto found = children.find(record.Caption); found != children.end())
            RaiseColor(record, found->second);
}

Json::Value CXml2Json::BuildRoot() const {
    if (m_level1.empty())
        return Json::Value();

    // A node without children has "children": null until some node of its level has had children, and an
    // empty array after that: the page was made for data of this form, and it shows both as a leaf.
    Json::Value level1Children;
    Json::Value level2Children;
    const auto node = [](const _ReportNodeInfo& record) {
        Json::Value value(Json::objectValue);
        value["a_attr"]["style"] = record.Color;
        value["text"] = record.Caption;
        return value;
    };
    const auto empty = [](Json::Value& array) {
        if (!array.isNull())
            array = Json::Value(Json::arrayValue);
    };

    Json::Value root(Json::arrayValue);
    for (const _ReportNodeInfo& record1 : m_level1) {
        Json::Value level1 = node(record1);
        if (const auto found = m_level1Children.find(record1.Caption); found != m_level1Children.end()) {
            for (const _ReportNodeInfo& record2 : found->second) {
                Json::Value level2 = node(record2);
                const auto [first, last] = m_screenChildren.equal_range(record2.ScreenID);
                for (auto screen = first; screen != last; ++screen)
                    if (const auto list = screen->second.find(record2.Caption); list != screen->second.end())
                        for (const _ReportNodeInfo& record3 : list->second)
                            level2Children.append(node(record3));
                level2["children"] = level2Children;
                level1Children.append(level2);
                empty(level2Children);
            }
            level1["children"] = level1Children;
            empty(level1Children);
        } else {
            empty(level1Children);
            level1["children"] = level1Children;
        }
        root.append(level1);
    }
    return root;
}

int CXml2Json::ToJsFile(const std::filesystem::path& dataFile) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["emitUTF8"] = true; // Chinese captions stay readable in the file
    m_json = Json::writeString(builder, BuildRoot());
    UppercaseUnicodeEscapes(m_json);
    m_json += '\n';
    std::string text = "var data = " + m_json;
    if (!m_counts.isNull()) {
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        text += "var counts = " + Json::writeString(compact, m_counts) + "\n";
    }
    if (const std::error_code ec = WriteFileAtomic(dataFile, text)) {
        MAVO_LOG_ERROR("data.js: " << dataFile.string() << ": " << ec.message());
        return 1;
    }
    return 0;
}
