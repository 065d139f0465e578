// The record-set dispatcher and what every record-set conversion shares: the address step, the report items,
// the multi-language texts and the opening and saving of ReportRecord.xml.
#include "driver/converprj.h"
#include "driver/recordset.h"
#include "driver/sectionreport.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/qxproject.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <algorithm>

namespace {

// Separates the language texts of one multi-language string: GetFirstLangText cuts at the first
// one, and EightLangText joins eight texts with seven of them.
constexpr char kLangSeparator = '\x02';

// The parent and own level codes of a report level 1, 2 or 3.
std::pair<int, int> LevelCodes(int level) {
    // Level 1 hangs under the root and level 2 under level 1. Any other value, 3 or not, gets the
    // level 3 codes under level 2.
    switch (level) {
    case 1:
        return {kReportRootLevel, kReportLevel1};
    case 2:
        return {kReportLevel1, kReportLevel2};
    default:
        return {kReportLevel2, kReportLevel3};
    }
}

} // namespace

int CConverPrj::ConverRecordSets(std::string srcProjectFile) {
    CountConvertedItem();
    // The order matters: the data records create ReportRecord.xml, every later set appends to it, and the
    // disc records number their live trends after those of ConverTrend. A failed set does not stop the next.
    ConverDataRecord(srcProjectFile);
    ConverTrend(srcProjectFile);
    ConverXYTrend(srcProjectFile);
    ConverWordAlarm(srcProjectFile);
    ConverBitAlarm(srcProjectFile);
    ConverEventSet(srcProjectFile);
    ConverDiscSet(srcProjectFile);
    ConverMultiLink(srcProjectFile);
    ConverWebSet(srcProjectFile);
    // Always 0: each set reports its own failure, so a caller cannot tell from the result that one
    // of them failed.
    return 0;
}

std::string CConverPrj::OpenRecordSetSource(const std::string& srcProjectFile) {
    // The source project already loaded is reused when the same file is asked for, so it is not
    // parsed a second time. RecordSetDoc then points into SrcPrjDoc instead of m_recordSetSource.
    if (SrcPrjDoc && srcProjectFile == SourcePrjFile) {
        RecordSetDoc = SrcPrjDoc;
        return {};
    }
    const std::string reason = LoadXmlOrReason(m_recordSetSource, srcProjectFile);
    // On a failed load RecordSetDoc becomes an empty node, so the record-set reads that follow
    // find no children, and the reason goes back to the caller.
    RecordSetDoc = reason.empty() ? pugi::xml_node(m_recordSetSource) : pugi::xml_node();
    return reason;
}

std::string CConverPrj::ConverRecordSetAddr(std::string addr, int kind, int& errCode, std::string& errText,
                                            std::string_view subject) {
    // Cleared first, so a system register, which returns early, never carries an error from an
    // earlier call.
    errCode = 0;
    errText.clear();
    // A system register converts by its own rules and never sets an error. Only other addresses go
    // through the conversion by kind, which may fill errCode and errText.
    if (ConverSysRegAddr(addr) == 0)
        return addr;
    return ConverAddrByType(std::move(addr), kind, errCode, errText, subject);
}

int IntAttr(pugi::xml_node node, const char* name) {
    return TextToInt(node.attribute(name).value());
}

std::string GetFirstLangText(std::string_view text) {
    // Without a separator, find gives npos and substr keeps the whole text. With one, only the
    // text before it is kept: "A\x02B" gives "A".
    return std::string(text.substr(0, text.find(kLangSeparator)));
}

std::string NormaliseDigitCount(std::string text) {
    // Every space becomes a dot, so "1 2" turns into "1.2".
    std::replace(text.begin(), text.end(), ' ', '.');
    return text;
}

std::string EightLangText(std::string_view first, std::string_view others) {
    std::string text(first);
    // The first text is followed by seven copies of `others`, each after a separator, giving eight
    // texts. For first "A" and others "B" that is A, then seven B.
    for (int language = 1; language < 8; ++language) {
        text += kLangSeparator;
        text += others;
    }
    return text;
}

void AddRecordSetInfo(int level, std::string_view partName, std::string_view caption) {
    const auto [parent, id] = LevelCodes(level);
    AddReportInfo(parent, id, -1, partName, caption);
}

void AddRecordSetWarning(int level, std::string_view partName, std::string_view caption) {
    const auto [parent, id] = LevelCodes(level);
    AddReportAlarm(parent, id, -1, partName, caption);
}

void AddRecordSetError(int level, std::string_view partName, std::string_view caption) {
    const auto [parent, id] = LevelCodes(level);
    AddReportError(parent, id, -1, std::nullopt, partName, caption);
}

std::filesystem::path RecordSetPath(std::string_view targetDir) {
    return std::filesystem::path(targetDir) / kRecordSetFile;
}

pugi::xml_node OpenRecordSetFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                 std::string& failure) {
    // An empty failure means the file loaded. A document without a first child gets its own
    // failure text while the returned node is empty, so callers test only the node.
    failure = LoadQxProjectFile(doc, file);
    if (!failure.empty())
        return {};
    const pugi::xml_node project = doc.first_child();
    if (!project)
        failure = LangText("STR_9765");
    return project;
}

pugi::xml_node FreshRecordSetSection(pugi::xml_node project, const char* name) {
    pugi::xml_node existing = project.child(name);
    if (!existing)
        return project.append_child(name);
    for (pugi::xml_node extra = existing.next_sibling(name); extra;) {
        const pugi::xml_node next = extra.next_sibling(name);
        project.remove_child(extra);
        extra = next;
    }
    // The section keeps its place among its siblings but comes back empty. Duplicates after the
    // first are removed above, then a new element goes in before the old one and the old one is
    // removed.
    const pugi::xml_node fresh = project.insert_child_before(name, existing);
    project.remove_child(existing);
    return fresh;
}

std::error_code SaveRecordSetFile(pugi::xml_document& doc, const std::filesystem::path& file) {
    return SaveQxProjectFile(doc, file, true);
}

void ReportRecordSetNotRead(const RecordSetFailureTexts& texts, std::string_view fileName,
                            std::string_view reason) {
    AddRecordSetError(
        1, texts.part,
        FormatLangText("STR_9411", LangText(texts.titleId), std::string(fileName), std::string(reason)));
}

void ReportRecordSetNotWritten(const RecordSetFailureTexts& texts, std::string_view fileName,
                               std::string_view reason) {
    AddRecordSetError(
        1, texts.part,
        FormatLangText("STR_9412", LangText(texts.titleId), std::string(fileName), std::string(reason)));
}

int AppendRecordSet(std::string_view sourceFailure, const std::string& srcProjectFile,
                    std::string_view targetDir, const RecordSetFailureTexts& texts,
                    const std::function<void()>& read,
                    const std::function<void(pugi::xml_node project)>& write) {
    // A failed source load stops the set before read runs, with -1. The later failures give -2 for
    // an unreadable target file and -3 for an unsaved one.
    if (!sourceFailure.empty()) {
        MAVO_LOG_ERROR(texts.sourceNotLoaded << ": " << sourceFailure);
        ReportRecordSetNotRead(texts, srcProjectFile, sourceFailure);
        return -1;
    }
    // read runs before the target file is opened, so when that file then fails to load, what read
    // gathered is never written.
    read();
    pugi::xml_document doc;
    const std::filesystem::path file = RecordSetPath(targetDir);
    std::string failure;
    const pugi::xml_node project = OpenRecordSetFile(doc, file, failure);
    if (!project) {
        MAVO_LOG_ERROR(texts.targetNotLoaded);
        ReportRecordSetNotRead(texts, NameBelow(file, targetDir), failure);
        return -2;
    }
    // write edits the loaded project element. Its changes reach the file only if the save below
    // succeeds.
    write(project);
    if (const std::error_code saved = SaveRecordSetFile(doc, file)) {
        MAVO_LOG_ERROR(texts.saveFailed << ": " << saved.message());
        ReportRecordSetNotWritten(texts, NameBelow(file, targetDir), SystemReason(saved));
        return -3;
    }
    return 0;
}
