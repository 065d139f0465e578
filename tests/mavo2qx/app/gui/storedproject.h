// A converted project with its report, written by hand, for the dialog's tests of a stored report and the
// address update.
#pragma once

#include <QTableWidget>
#include <filesystem>
#include <fstream>
#include <string>

namespace guitest {

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A converted project with its report, written by hand: the source project file, the new project with one
// screen that uses the registers, and the report that lists them.
struct StoredProject {
    std::filesystem::path sourceFile;
    std::filesystem::path projectDir;
    std::filesystem::path reportCopy; // the copy the history view loads
};

// The first eleven items of every report: ten notes at the top level, the last with an error below it.
inline std::string ReportPreamble() {
    std::string items;
    for (int i = 1; i <= 10; ++i)
        items +=
            "\t<pLevel parentTypeID=\"1000000\" id=\"1100001\" caption=\"note " + std::to_string(i) +
            R"(" CapType="0" IsModify="false" ErrorType="0" ScreenID="-1" PartName="Report" ReportOption="1")" +
            (i < 10 ? "/>\n" : ">\n");
    return items +
           R"(		<nLevel1 parentTypeID="1100001" id="1200002" caption="note 11" CapType="1" IsModify="false" ErrorType="2" ScreenID="-1" PartName="Report" ReportOption="1"/>
	</pLevel>)";
}

// `lang` is the report's language ("zh", "en"; empty: a report that does not say).
inline StoredProject WriteStoredProject(const std::filesystem::path& root, const std::string& lang = {}) {
    StoredProject stored;
    stored.sourceFile = root / "plant" / "Line" / "Line.hmp";
    stored.projectDir = root / "plant" / "Line_QX_1";
    WriteFile(stored.sourceFile, "<project><HmiSet Width=\"800\" Height=\"480\"/></project>");
    WriteFile(stored.projectDir / "HMIProject.qx",
              R"(<project><ScreenSet><ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/></ScreenSet></project>)");
    WriteFile(stored.projectDir / "screens" / "1.hsc",
              R"(<ScrInfo><P A="HSW12"/><P A="HSW13"/><P A="HSW14"/><P A="HSW16"/></ScrInfo>)");
    const std::string report = R"(<?xml version="1.0" encoding="utf-8"?>
<Report filever="1.0" caption="report")" +
                               (lang.empty() ? std::string() : " lang=\"" + lang + "\"") + R"(>
	<pLevel parentTypeID="-1" id="true" caption="source:)" +
                               stored.sourceFile.string() + R"("/>
	<pLevel parentTypeID="-1" id="true" caption="target:)" +
                               (stored.projectDir / "HMIProject.qx").string() + R"("/>
)" + ReportPreamble() + R"(
	<pLevel parentTypeID="1000000" id="1100001" caption="screen 1" CapType="0" IsModify="false" ErrorType="0" ScreenID="1" PartName=""/>
	<Summary Alarm="3" Error="1"><Info>line one</Info><Info>line two</Info></Summary>
	<Register>
		<Reg>HSW10</Reg>
		<Reg>HSW12</Reg>
		<Reg modify="1" dstAddr="LW7">HSW13</Reg>
		<Reg>HSW14</Reg>
		<Reg>HSW15</Reg>
		<Reg>HSW16</Reg>
		<Reg>HSW12</Reg>
	</Register>
</Report>
)";
    WriteFile(stored.projectDir / "ReportFile" / "Report.xml", report);
    stored.reportCopy = root / "Temp" / "Report.xml";
    WriteFile(stored.reportCopy, report);
    return stored;
}

inline std::string Cell(const QTableWidget* list, int row, int column) {
    const QTableWidgetItem* item = list->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

} // namespace guitest
