// Data-record groups: the source section DataLogSet becomes DataGrpSet, the first section of a new
// ReportRecord.xml.
#include "driver/converprj.h"
#include "driver/recordset.h"
#include "driver/sectionreport.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <cstdint>

namespace {

// Reads the DataLogSet groups of the loaded source record document and writes them as data-record
// groups. ReadDataRecord converts each group's trigger address and each channel's word address
// with ConverRecordSetAddr. It also cleans channel names with CleanChannelName and sizes channels
// with ChannelByteLen. ConverDataRecord opens the source, runs the reader and builds the output,
// computing each group's MaxSize from the channel byte lengths with GroupMaxSize.
constexpr std::string_view kPart = "EventError";
constexpr int kTextFormatCode = 1000;
constexpr int kMaxTextBytes = 32;

// Every byte above 127 is kept, so all bytes of a multi-byte UTF-8 character survive. Punctuation
// such as '_' or '.' is dropped.
bool IsKeptNameChar(unsigned char c) {
    return c > 127 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == ' ' || c == '-';
}

// A channel name the target accepts: ASCII letters, digits, spaces and "-", and every non-ASCII character,
// without spaces in front. True when something was removed.
bool CleanChannelName(std::string& name) {
    // A space is skipped while nothing has been kept yet, so leading spaces go even after removed
    // characters: "_ Temp.1" becomes "Temp1". Since characters are only ever removed, a size
    // change means something was removed.
    std::string kept;
    kept.reserve(name.size());
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsKeptNameChar(c) || (c == ' ' && kept.empty()))
            continue;
        kept += ch;
    }
    const bool removed = kept.size() != name.size();
    name = std::move(kept);
    return removed;
}

// Bytes one sample of a channel takes in the record file.
int ChannelByteLen(int formatCode, int len, bool& clipped) {
    // Codes below 200 take 1 byte and two-word codes take 2. The text code takes its Len: Len 10
    // gives 10, Len 0 gives 1, and Len 40 gives 32 with `clipped` set. `clipped` is never cleared
    // here, so the caller's flag collects every channel.
    if (formatCode < 200)
        return 1;
    if (formatCode < kTextFormatCode)
        return 2;
    if (len == 0)
        return 1;
    if (len > kMaxTextBytes) {
        clipped = true;
        return kMaxTextBytes;
    }
    return len;
}

// The size in megabytes of a group's record file of 10000 records, as the target editor computes it in
// single precision; never below 0.01.
float GroupMaxSize(const _DataGroupInfo& group) {
    // Each record is 55 bytes plus 5 per channel byte. Two one-word channels give a width of 65;
    // times 10000 records that is 650000 bytes, and times 2^-20 about 0.62 MB.
    int64_t bytes = 0;
    for (const _DataChannelInfo& channel : group.Channels)
        bytes += channel.ByteLen;
    const int64_t width = 55 + 5 * bytes;
    float size = static_cast<float>(width) * 10000.0F;
    size *= 0x1p-20F;
    return size < 0.01F ? 0.01F : size;
}

} // namespace

// Reads RecordSetDoc, so ConverDataRecord calls it only after OpenRecordSetSource returns no
// reason. Groups get IDs from 1 in document order. A single `clipped` flag spans all groups, so
// there is at most one clipping warning.
void CConverPrj::ReadDataRecord(std::vector<_DataGroupInfo>& groups) {
    const pugi::xpath_node_set found = RecordSetDoc.select_nodes("/project/DataLogSet/Group");
    if (!found.empty())
        AddRecordSetInfo(1, kPart, LangText("STR_3500"));
    bool clipped = false;
    int id = 0;
    for (const pugi::xpath_node& hit : found) {
        const pugi::xml_node source = hit.node();
        _DataGroupInfo group;
        group.ID = ++id;
        group.FileName = GetFirstLangText(source.attribute("FileName").value());
        group.Timer = TextToInt(source.attribute("Timer").value());
        group.Trigger = TextToInt(source.attribute("Trigger").value());
        group.UseSampleValue = TextToInt(source.attribute("ErrorUseZero").value());
        AddRecordSetInfo(2, kPart, LangText("STR_3501") + group.FileName);

        // code and text are reused for the trigger and for every channel address of the group, and
        // each is checked right after its conversion.
        int code = 0;
        std::string text;
        group.TriggAddr =
            ConverRecordSetAddr(source.attribute("TriggAddr").value(), 0, code, text, LangText("STR_3500"));
        if (code != 0)
            AddRecordSetError(3, kPart, text);
        // BinaryMode and DateLogHeaderIsChange are only tested for a nonzero value and warned
        // about. Neither is written.
        if (TextToInt(source.attribute("BinaryMode").value()) != 0)
            AddRecordSetWarning(3, kPart, LangText("STR_3503"));
        if (TextToInt(source.attribute("DateLogHeaderIsChange").value()) != 0)
            AddRecordSetWarning(3, kPart, LangText("STR_3505"));

        int k = 0;
        for (const pugi::xml_node data : source.children("Data")) {
            _DataChannelInfo channel;
            std::string name = GetFirstLangText(data.attribute("Name").value());
            if (CleanChannelName(name))
                AddRecordSetWarning(3, kPart, LangText("STR_3506"));
            // k counts the group's Data children from 1, so the third channel passes "Channel003"
            // along with the cleaned name.
            channel.Name = EightLangText(name, FormatWString("Channel%03d", ++k));
            channel.WordAddr =
                ConverRecordSetAddr(data.attribute("WordAddr").value(), 1, code, text, LangText("STR_3500"));
            if (code != 0)
                AddRecordSetError(3, kPart, text);
            channel.DataFormat = GetDataFormatCode(TextToInt(data.attribute("DataFormat").value()));
            channel.ByteLen =
                ChannelByteLen(channel.DataFormat, TextToInt(data.attribute("Len").value()), clipped);
            channel.DigitCount = NormaliseDigitCount(data.attribute("DigitCount").value());
            group.Channels.push_back(std::move(channel));
        }
        group.ChannelCount = static_cast<int>(group.Channels.size());
        groups.push_back(std::move(group));
    }
    if (clipped)
        AddRecordSetWarning(3, kPart, LangText("STR_4695"));
}

int CConverPrj::ConverDataRecord(std::string srcProjectFile) {
    const RecordSetFailureTexts texts{kPart, "STR_3500", "加载数据记录失败", "", "转化数据记录保存失败"};
    if (const std::string reason = OpenRecordSetSource(srcProjectFile); !reason.empty()) {
        MAVO_LOG_ERROR(texts.sourceNotLoaded << ": " << reason);
        ReportRecordSetNotRead(texts, srcProjectFile, reason);
        return -1;
    }
    std::vector<_DataGroupInfo> groups;
    ReadDataRecord(groups);

    // The document is built from scratch with a UTF-8 declaration, rather than loaded from any
    // existing target file.
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    pugi::xml_node project = doc.append_child("project");
    project.append_attribute("filever") = "1.0";
    pugi::xml_node set = project.append_child("DataGrpSet");
    for (const _DataGroupInfo& group : groups) {
        pugi::xml_node element = set.append_child("Group");
        element.append_attribute("ID") = group.ID;
        element.append_attribute("FileName") = group.FileName.c_str();
        element.append_attribute("Timer") = group.Timer;
        // MaxRecord is fixed at 10000, the same record count that GroupMaxSize assumes.
        element.append_attribute("MaxRecord") = 10000;
        element.append_attribute("Trigger") = group.Trigger;
        element.append_attribute("TriggAddr") = group.TriggAddr.c_str();
        element.append_attribute("ChannelCount") = static_cast<unsigned>(group.Channels.size());
        element.append_attribute("UseSampleValue") = group.UseSampleValue;
        element.append_attribute("SampleValue") = 0;
        int channelId = 0;
        for (const _DataChannelInfo& channel : group.Channels) {
            pugi::xml_node data = element.append_child("Data");
            data.append_attribute("ID") = ++channelId;
            data.append_attribute("Name") = channel.Name.c_str();
            data.append_attribute("WordAddr") = channel.WordAddr.c_str();
            data.append_attribute("DataFormat") = channel.DataFormat;
            data.append_attribute("ByteLen") = channel.ByteLen;
            data.append_attribute("DigitCount") = channel.DigitCount.c_str();
        }
        // %.9g gives nine significant digits, enough for the single-precision size to read back as
        // the same float.
        element.append_attribute("MaxSize") =
            FormatWString("%.9g", static_cast<double>(GroupMaxSize(group))).c_str();
    }
    // A failed save is logged, reported with the target file name and the system reason, and
    // returns -2. -1 was already returned if the source did not open.
    const std::filesystem::path file = RecordSetPath(TargetDir);
    if (const std::error_code saved = SaveRecordSetFile(doc, file)) {
        MAVO_LOG_ERROR(texts.saveFailed << ": " << saved.message());
        ReportRecordSetNotWritten(texts, TargetFileName(file), SystemReason(saved));
        return -2;
    }
    return 0;
}
