// The converter of the per-type rules' tests: no tables needed, a report that records what the rules post,
// and the findings written the short way, "W STR_4573" (a warning) or "E STR_4549" (an error).
#pragma once

#include "driver/converprj.h"
#include "foundation/language.h"
#include "parts/partvalue.h"
#include "support/convtest.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PartRulesTest : public ::testing::Test {
protected:
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;

    void SetUp() override {
        scope.emplace(&sink, statistics);
        converter.CurScreenNo = 12;
        converter.CurPartName = "Tank";
    }

    // What the rules posted since the last call, as kind and caption.
    std::vector<std::string> Posted() {
        std::vector<std::string> posted;
        for (const auto& entry : sink.entries) {
            const char* kind = entry.item.ErrorType == kErrorTypeError     ? "E "
                               : entry.item.ErrorType == kErrorTypeWarning ? "W "
                                                                           : "I ";
            posted.push_back(kind + entry.item.caption);
        }
        sink.entries.clear();
        return posted;
    }

    // A value of a source record; "<missing>" when the node or the attribute is missing.
    static std::string ValueOf(const MavoNodeMap& nodes, std::string_view node, std::string_view attr) {
        const auto* value = FindAttr(nodes, node, attr);
        return value != nullptr ? std::string(value->view()) : "<missing>";
    }

    // The findings of the short form, as kind and the language text of the id.
    static std::vector<std::string> Findings(const std::vector<std::string>& shortForm) {
        std::vector<std::string> texts;
        for (const std::string& finding : shortForm)
            texts.push_back(finding.substr(0, 2) + LangText(finding.substr(2)));
        return texts;
    }
};
