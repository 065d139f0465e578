// Word and bit alarms: the source sections WordAlarmSet and AlarmSet become WordAlarmSet and BitAlarmSet of
// ReportRecord.xml.
#include "driver/converprj.h"
#include "driver/recordset.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/xmlload.h"

#include <array>
#include <utility>

namespace {

// Converts the word and bit alarm sections of the loaded source record document. ReadWordAlarm and
// ReadBitAlarm walk RecordSetDoc, convert addresses with ConverRecordSetAddr and copy the shared
// buzzer, pop-up and reset settings through ReadAlarmSettings. They then warn once for each set
// attribute that the target lacks. ConverWordAlarm and ConverBitAlarm pass the opened source, a
// reader lambda and a writer lambda to AppendRecordSet, and the writers fill a section taken from
// FreshRecordSetSection. Errors and warnings go to the record-set report under the WordAlarmError
// or BitAlarmError part.
constexpr std::string_view kWordPart = "WordAlarmError";
constexpr std::string_view kBitPart = "BitAlarmError";

// The alarm screens of the source (1004 and 1012) have no counterpart: the alarm opens no screen.
int AlarmScreen(int screenNo) {
    // ScreenNo 1004 or 1012 becomes -1, while a screen such as 7 stays 7.
    return screenNo == 1004 || screenNo == 1012 ? -1 : screenNo;
}

// The buzzer, pop-up and reset settings that word and bit alarms share.
template <class Alarm>
void ReadAlarmSettings(pugi::xml_node source, Alarm& alarm) {
    // Works for any struct with these members, which both _WordAlarmInfo and _BitAlarmInfo have.
    // StrIndex and PointPos are copied as text, and ScreenNo passes through AlarmScreen.
    alarm.UseBuzzer = IntAttr(source, "UseBuzzer");
    alarm.Freq = IntAttr(source, "Freq");
    alarm.BuzzerTime = IntAttr(source, "BuzzerTime");
    alarm.IsBeepOne = IntAttr(source, "IsBeepOne");
    alarm.StrIndex = source.attribute("StrIndex").value();
    alarm.ScreenNo = AlarmScreen(IntAttr(source, "ScreenNo"));
    alarm.PopAlWndOnce = IntAttr(source, "PopAlWndOnce");
    alarm.DelayTime = IntAttr(source, "DelayTime");
    alarm.PointPos = source.attribute("PointPos").value();
    alarm.bIsDestoryWind = IntAttr(source, "bIsDestoryWind");
    alarm.notice = IntAttr(source, "notice");
    alarm.bResetTrigger = IntAttr(source, "bResetTrigger");
}

// Source settings without a target equivalent and the warning a nonzero value raises.
using NoEquivalent = std::pair<const char*, std::string_view>;
// Each pair holds an attribute name and the text ID of its warning. The word table has the extra
// NotSaveBeforeAlarmRemove entry, and the bit table uses its own ID for bPrint.
constexpr std::array<NoEquivalent, 6> kWordNoEquivalent{{{"bPrint", "STR_3518"},
                                                         {"Fast", "STR_3519"},
                                                         {"bSaveUnChain", "STR_3520"},
                                                         {"UseAlarmUpload", "STR_3521"},
                                                         {"NonModal", "STR_3522"},
                                                         {"NotSaveBeforeAlarmRemove", "STR_3523"}}};
constexpr std::array<NoEquivalent, 5> kBitNoEquivalent{{{"bPrint", "STR_3526"},
                                                        {"Fast", "STR_3519"},
                                                        {"bSaveUnChain", "STR_3520"},
                                                        {"UseAlarmUpload", "STR_3521"},
                                                        {"NonModal", "STR_3522"}}};

// Raises one warning for each attribute whose value is nonzero, in table order. An alarm with both
// Fast and NonModal set therefore gets two warnings.
template <std::size_t N>
void WarnNoEquivalent(pugi::xml_node source, const std::array<NoEquivalent, N>& table,
                      std::string_view part) {
    for (const auto& [attr, id] : table)
        if (IntAttr(source, attr) != 0)
            AddRecordSetWarning(3, part, LangText(id));
}

void AppendText(pugi::xml_node node, const char* name, const std::string& value) {
    node.append_attribute(name) = value.c_str();
}

} // namespace

// Appends one _WordAlarmInfo per Alarm element of WordAlarmSet, in document order, numbering them
// from 1 in the level-2 messages. The level-1 heading appears only when at least one alarm exists.
void CConverPrj::ReadWordAlarm(std::vector<_WordAlarmInfo>& alarms) {
    const pugi::xpath_node_set found = RecordSetDoc.select_nodes("/project/WordAlarmSet/Alarm");
    if (!found.empty())
        AddRecordSetInfo(1, kWordPart, LangText("STR_3515"));
    // The same heading text is passed to every address conversion in this section.
    const std::string top = LangText("STR_3515");
    int k = 0;
    for (const pugi::xpath_node& hit : found) {
        const pugi::xml_node source = hit.node();
        AddRecordSetInfo(2, kWordPart, FormatLangText("STR_3516", ++k));
        int code = 0;
        std::string text;
        // A limit address of the alarm, converted as a word address.
        const auto limitAddr = [&](const char* attr) {
            std::string addr = ConverRecordSetAddr(source.attribute(attr).value(), 1, code, text, top);
            if (code != 0)
                AddRecordSetError(3, kWordPart, text);
            return addr;
        };

        _WordAlarmInfo alarm;
        alarm.Name = GetFirstLangText(source.attribute("Name").value());
        alarm.WordAddr = limitAddr("WordAddr");
        alarm.DataFormat = GetDataFormatCode(IntAttr(source, "DataFormat"));
        alarm.DigitCount = source.attribute("DigitCount").value();

        const int type = IntAttr(source, "AlType");
        // IsVar decides, for every limit of the alarm, whether the AlarmReg fields or the
        // AlarmValue fields are filled. The other pair stays empty and is written as empty
        // attributes.
        alarm.bVar = IntAttr(source, "IsVar");
        // One limit: the converted word address when the limits are addresses, else the constant.
        const auto limit = [&](const char* addrAttr, const char* constAttr, std::string& reg,
                               std::string& value) {
            if (alarm.bVar != 0)
                reg = limitAddr(addrAttr);
            else
                value = source.attribute(constAttr).value();
        };
        alarm.AlarmType = type;
        // Source AlType maps to target AlarmType as follows. 0 stays 0 with the high limit, and 1
        // stays 1 with the low limit. 2 becomes 3 with both limits, or 1 with only the low one. 3
        // becomes 2, with the equal value read from LWordAddr or EqualAlarmValue.
        switch (type) {
        case 0:
            limit("HWordAddr", "HLimit", alarm.AlarmReg1, alarm.AlarmValue1);
            break;
        case 1:
            limit("LWordAddr", "LLimit", alarm.AlarmReg1, alarm.AlarmValue1);
            break;
        case 2:
            // An in-range alarm fills slot 1 with the high limit and slot 2 with the low limit.
            if (IntAttr(source, "IsInRangeAlarm") != 0) {
                alarm.AlarmType = 3;
                limit("HWordAddr", "HLimit", alarm.AlarmReg1, alarm.AlarmValue1);
                limit("LWordAddr", "LLimit", alarm.AlarmReg2, alarm.AlarmValue2);
            } else {
                // An alarm outside a range has no counterpart: it keeps its low side, as a low-limit alarm.
                alarm.AlarmType = 1;
                limit("LWordAddr", "LLimit", alarm.AlarmReg1, alarm.AlarmValue1);
                AddRecordSetWarning(3, kWordPart, LangText("STR_9301"));
            }
            break;
        case 3:
            alarm.AlarmType = 2;
            limit("LWordAddr", "EqualAlarmValue", alarm.AlarmReg1, alarm.AlarmValue1);
            break;
        // Any other AlType is written unchanged, with no limit filled.
        default:
            break;
        }

        ReadAlarmSettings(source, alarm);
        // Trigger1 converts as a bit address (kind 0), unlike the word limits.
        alarm.Trigger1 = ConverRecordSetAddr(source.attribute("Trigger1").value(), 0, code, text, top);
        if (code != 0)
            AddRecordSetError(3, kWordPart, text);
        WarnNoEquivalent(source, kWordNoEquivalent, kWordPart);
        alarms.push_back(std::move(alarm));
    }
}

// Walks AlarmSet the same way. The alarm's bitaddr and Trigger1 both convert as bit addresses,
// with each failure reported separately, and Trigger is copied as an integer.
void CConverPrj::ReadBitAlarm(std::vector<_BitAlarmInfo>& alarms) {
    const pugi::xpath_node_set found = RecordSetDoc.select_nodes("/project/AlarmSet/Alarm");
    if (!found.empty())
        AddRecordSetInfo(1, kBitPart, LangText("STR_3524"));
    const std::string top = LangText("STR_3524");
    int k = 0;
    for (const pugi::xpath_node& hit : found) {
        const pugi::xml_node source = hit.node();
        AddRecordSetInfo(2, kBitPart, FormatLangText("STR_3525", ++k));
        int code = 0;
        std::string text;
        _BitAlarmInfo alarm;
        alarm.bitaddr = ConverRecordSetAddr(source.attribute("bitaddr").value(), 0, code, text, top);
        if (code != 0)
            AddRecordSetError(3, kBitPart, text);
        alarm.Trigger = IntAttr(source, "Trigger");
        ReadAlarmSettings(source, alarm);
        alarm.Trigger1 = ConverRecordSetAddr(source.attribute("Trigger1").value(), 0, code, text, top);
        if (code != 0)
            AddRecordSetError(3, kBitPart, text);
        WarnNoEquivalent(source, kBitNoEquivalent, kBitPart);
        alarms.push_back(std::move(alarm));
    }
}

// Declared ahead so the converters below can call them inside their lambdas. They only write
// structs whose addresses are already converted.
static void WriteWordAlarms(pugi::xml_node project, const std::vector<_WordAlarmInfo>& alarms);
static void WriteBitAlarms(pugi::xml_node project, const std::vector<_BitAlarmInfo>& alarms);

// The reader lambda fills `alarms`, and the writer lambda emits them. Both capture this local
// vector by reference.
int CConverPrj::ConverWordAlarm(std::string srcProjectFile) {
    std::vector<_WordAlarmInfo> alarms;
    const RecordSetFailureTexts texts{kWordPart, "STR_3515", "未加载到Mavo的ReportRecord.xml",
                                      "未加载到QX的ReportRecord.xml", "字报警转化保存失败"};
    return AppendRecordSet(
        OpenRecordSetSource(srcProjectFile), srcProjectFile, TargetDir, texts, [&] { ReadWordAlarm(alarms); },
        [&](pugi::xml_node project) { WriteWordAlarms(project, alarms); });
}

// Writes one Alarm per converted entry into the section from FreshRecordSetSection, with GroupID 0
// and bSave 1 for every alarm. The limits and shared settings go on an ElementAlarm child, whereas
// bit alarms keep them on the Alarm element itself.
static void WriteWordAlarms(pugi::xml_node project, const std::vector<_WordAlarmInfo>& alarms) {
    pugi::xml_node set = FreshRecordSetSection(project, "WordAlarmSet");
    for (const _WordAlarmInfo& alarm : alarms) {
        pugi::xml_node node = set.append_child("Alarm");
        node.append_attribute("GroupID") = 0;
        node.append_attribute("bSave") = 1;
        AppendText(node, "Name", alarm.Name);
        AppendText(node, "WordAddr", alarm.WordAddr);
        node.append_attribute("DataFormat") = alarm.DataFormat;
        AppendText(node, "DigitCount", alarm.DigitCount);
        pugi::xml_node element = node.append_child("ElementAlarm");
        AppendText(element, "AlarmReg1", alarm.AlarmReg1);
        AppendText(element, "AlarmReg2", alarm.AlarmReg2);
        element.append_attribute("bSave") = 1;
        element.append_attribute("AlarmType") = alarm.AlarmType;
        element.append_attribute("bVar") = alarm.bVar;
        AppendText(element, "AlarmValue1", alarm.AlarmValue1);
        AppendText(element, "AlarmValue2", alarm.AlarmValue2);
        element.append_attribute("Freq") = alarm.Freq;
        element.append_attribute("BuzzerTime") = alarm.BuzzerTime;
        element.append_attribute("IsBeepOne") = alarm.IsBeepOne;
        AppendText(element, "StrIndex", alarm.StrIndex);
        element.append_attribute("PopAlWndOnce") = alarm.PopAlWndOnce;
        element.append_attribute("DelayTime") = alarm.DelayTime;
        AppendText(element, "PointPos", alarm.PointPos);
        element.append_attribute("bIsDestoryWind") = alarm.bIsDestoryWind;
        element.append_attribute("notice") = alarm.notice;
        AppendText(element, "Trigger1", alarm.Trigger1);
        element.append_attribute("bResetTrigger") = alarm.bResetTrigger;
        element.append_attribute("UseBuzzer") = alarm.UseBuzzer;
        element.append_attribute("ScreenNo") = alarm.ScreenNo;
    }
}

// Follows the same flow as ConverWordAlarm, using the bit reader, the bit writer and the bit alarm
// texts.
int CConverPrj::ConverBitAlarm(std::string srcProjectFile) {
    std::vector<_BitAlarmInfo> alarms;
    const RecordSetFailureTexts texts{kBitPart, "STR_3524", "未加载到Mavo的ReportRecord.xml",
                                      "加载QX的ReportRecord.xml", "保存位报警转化失败"};
    return AppendRecordSet(
        OpenRecordSetSource(srcProjectFile), srcProjectFile, TargetDir, texts, [&] { ReadBitAlarm(alarms); },
        [&](pugi::xml_node project) { WriteBitAlarms(project, alarms); });
}

// Writes each bit alarm as a flat Alarm element under BitAlarmSet, again with GroupID 0 and bSave
// 1. ScreenNo is the value AlarmScreen produced, so it is -1 for the source alarm screens.
static void WriteBitAlarms(pugi::xml_node project, const std::vector<_BitAlarmInfo>& alarms) {
    pugi::xml_node set = FreshRecordSetSection(project, "BitAlarmSet");
    for (const _BitAlarmInfo& alarm : alarms) {
        pugi::xml_node node = set.append_child("Alarm");
        node.append_attribute("GroupID") = 0;
        node.append_attribute("bSave") = 1;
        AppendText(node, "bitaddr", alarm.bitaddr);
        node.append_attribute("Trigger") = alarm.Trigger;
        node.append_attribute("UseBuzzer") = alarm.UseBuzzer;
        node.append_attribute("Freq") = alarm.Freq;
        node.append_attribute("BuzzerTime") = alarm.BuzzerTime;
        node.append_attribute("IsBeepOne") = alarm.IsBeepOne;
        AppendText(node, "StrIndex", alarm.StrIndex);
        node.append_attribute("ScreenNo") = alarm.ScreenNo;
        node.append_attribute("PopAlWndOnce") = alarm.PopAlWndOnce;
        node.append_attribute("DelayTime") = alarm.DelayTime;
        AppendText(node, "PointPos", alarm.PointPos);
        node.append_attribute("bIsDestoryWind") = alarm.bIsDestoryWind;
        node.append_attribute("notice") = alarm.notice;
        AppendText(node, "Trigger1", alarm.Trigger1);
        node.append_attribute("bResetTrigger") = alarm.bResetTrigger;
    }
}
