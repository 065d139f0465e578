// The project conversion driver: the fixed order in which one loaded source project becomes the target
// project, with the progress from 10 to 98 and the per-part statistics.
#include "driver/converprj.h"
#include "driver/sectionreport.h"
#include "foundation/convhelpers.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"
#include "parts/partvalue.h"

#include <cstring>
#include <utility>

namespace {

// The font library ends with six records of 160 bytes; the first field of each is the size of that font.
constexpr std::size_t kFontSizeRecords = 6;
constexpr std::size_t kFontSizeRecordBytes = 160;

// The six font sizes of a target font library, or nothing when the file cannot be read or is too short: a
// size that was not read never enters the list. A file there that cannot be read back is noted as lost
// (NoteReadBackFailure).
std::optional<std::vector<std::string>> ReadTargetFontSizes(const std::filesystem::path& fontLib) {
    std::string bytes;
    if (const std::error_code error = ReadFileBytes(fontLib, bytes, kMaxFontLibBytes)) {
        // The conversion wrote it (or named its absence, when the template has none): one it cannot read
        // back would leave every font of the screens at a size it did not mean.
        if (IsReadError(error))
            NoteReadBackFailure(fontLib, error);
        return std::nullopt;
    }
    if (bytes.size() < kFontSizeRecords * kFontSizeRecordBytes)
        return std::nullopt;
    std::vector<std::string> sizes;
    for (std::size_t i = 0; i < kFontSizeRecords; ++i) {
        const auto* record = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size() -
                             (kFontSizeRecords - i) * kFontSizeRecordBytes;
        const uint32_t bits = static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                              static_cast<uint32_t>(record[2]) << 16 | static_cast<uint32_t>(record[3]) << 24;
        sizes.push_back(std::to_string(static_cast<int32_t>(bits)));
    }
    return sizes;
}

} // namespace

pugi::xml_node CConverPrj::SrcProjectElement() const {
    return SrcPrjDoc.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; });
}

std::string CConverPrj::TargetFileName(const std::filesystem::path& file) const {
    return NameBelow(file, TargetDir);
}

std::string CConverPrj::SourceFileName(const std::filesystem::path& file) const {
    return NameBelow(file, SourceDir);
}

int CConverPrj::ConverMavo(CMavo& mavo, CQxProject& qx, std::string targetDir, _HMIINFO hmiInfo,
                           bool portrait) {
    TargetDir = std::move(targetDir);
    TargetDir2 = qx.m_targetDir.string();
    TargetPrjFile = qx.m_prjFilePath.string();
    SourceDir = mavo.m_srcDir.string();
    SourcePrjFile = mavo.m_prjFilePath.string();
    SourceUserProtoFile = mavo.m_userProtoPath;
    qx.m_groupPartName = mavo.m_groupPartName;
    PictureQueue.clear();
    m_drawingFolders = CFolderIndex();
    DrawingProblems.clear();
    DataReadFailure.clear();
    RenderSectionStarted = false;
    PanelWidth = portrait ? hmiInfo.Height : hmiInfo.Width;
    PanelHeight = portrait ? hmiInfo.Width : hmiInfo.Height;
    ScalingFlag = mavo.m_bScale;
    XScale = ScalingFlag ? mavo.m_fScaleX : 1.0F;
    YScale = ScalingFlag ? mavo.m_fScaleY : 1.0F;
    // What one conversion collects never carries over into the next.
    QueuedMessages.clear();
    ScriptRegisters.clear();
    DiscRecordMap.clear();
    LiveTrendCount = 0;
    HighestPictureId = 0;
    CurGalleryIndex = 0;
    // What an earlier conversion worked out from the tables is worked out again: they may have been
    // loaded again since.
    m_mappingSteps.clear();
    m_partTypeNames.clear();
    m_addressAttrs.clear();
    FailureText.clear();
    // A file of the new project that one of the steps below could not write leaves the project without a
    // part: the conversion stops after that step, naming the file and why. Each step that writes files is
    // looked at on its own, so that the file named is one of the step that failed first (on a full disk
    // the steps after it would fail as well).
    const CWriteFailureNote writes;
    PostProgress(10);

    // The reader's lookup and document serve the whole conversion: each folder of the source project is
    // read once, and its project file parsed once. Both are the reader's, used only while this runs.
    struct BorrowedFromReader {
        CConverPrj& converter;
        ~BorrowedFromReader() {
            converter.m_sourceFolder = nullptr;
            converter.SrcPrjDoc = {};
            converter.RecordSetDoc = {};
        }
    } borrowed{*this};
    m_sourceFolder = &mavo.Folder();
    SrcPrjDoc = mavo.m_prjDoc;
    if (mavo.m_nLoaded == 0 || !SrcProjectElement()) {
        // A reader that did not load its project file: it knows which file and why.
        pugi::xml_parse_result unread;
        unread.status = pugi::status_no_document_element;
        const std::string reason =
            mavo.GetLoadFailure().empty() ? unread.description() : mavo.GetLoadFailure();
        MAVO_LOG_ERROR("Failed to load Mavo project file: " << reason);
        FailureText = FormatLangText("STR_9413", mavo.m_prjFilePath.string(), reason);
        return -1;
    }
    PostProgress(11);
    if (const std::string reason = LoadQxProjectFile(DstPrjDoc, qx.m_prjFilePath); !reason.empty()) {
        MAVO_LOG_ERROR("Failed to load QX project file");
        FailureText = FormatLangText("STR_9413", TargetFileName(qx.m_prjFilePath), reason);
        return -2;
    }
    PostProgress(12);

    AddrConver.RpwFlag = IsAbsent(mavo.m_recipePath) ? -1 : 1;
    // Connections after the first that talk the simulator protocol: the scripts address them by number.
    SimulatorConnections.clear();
    int ordinal = 0;
    for (const pugi::xpath_node& type : SrcPrjDoc.select_nodes("/project/PlcSet/Connection/PLC/@Type")) {
        ++ordinal;
        const std::string_view value = type.attribute().value();
        if (ordinal >= 2 && (value == "KORVANET" || value == "ZAMOR KORVANET"))
            SimulatorConnections.insert(ordinal);
    }
    AddReportPreamble();
    PostProgress(13);

    UnmappedRegisters.clear();
    qx.m_scripts = mavo.m_scripts;
    ConverScreenScript(qx.m_scripts);
    PostProgress(14);

    // The part list of a screen is built when the screen is converted (ConverScreens): a large project
    // never holds the starting records of all its parts next to all its source parts.
    qx.m_screens = mavo.m_screens;
    PlanScreenFiles(qx);
    if (WriteFailed(writes))
        return -6;
    ConverGroupParts(mavo, qx);
    PostProgress(15);

    ReportMissingTargetSections();
    ConverScreenSet();
    PostProgress(16);

    ConverHmiSet(hmiInfo);
    ConverPlcSet();
    ConvertUserDefindedProtocol();
    ConverPrnSet();
    ConverPlcDebug();
    ConverSysSet();
    ConverFunctionSet();
    ConverAddressLib();
    ConverStringLib();
    if (WriteFailed(writes))
        return -6;

    bool fontLibRead = false;
    ConverFont(mavo.m_fontLibPath.string(), mavo.FontLibIsOwnCopy(), &fontLibRead);
    if (fontLibRead)
        mavo.NoteFontHeightsKept();
    FontSizeList() = ReadTargetFontSizes(std::filesystem::path(TargetDir) / "Font.hft")
                         .value_or(std::vector<std::string>{});
    if (WriteFailed(writes))
        return -6;
    PostProgress(17);

    GalleryDoc.reset();
    RenderedPictures.clear();
    ConverBmp(mavo.m_galleryPath.string());
    ReserveReferencedPictures(mavo);
    if (WriteFailed(writes))
        return -6;
    PostProgress(22);
    ConverRecipe(mavo.m_recipePath.string());
    if (WriteFailed(writes))
        return -6;
    ConverAddrMap(mavo.m_addrMapPath.string());
    if (WriteFailed(writes))
        return -6;
    PostProgress(23);
    ConverRecordSets(mavo.m_prjFilePath.string());
    if (WriteFailed(writes))
        return -6;
    PostProgress(28);

    const int result = ConverScreens(mavo, qx);
    if (result != 0)
        return result;

    if (!PictureQueue.empty()) {
        for (auto& [drawing, uses] : PictureQueue)
            DealZek(drawing, uses);
        ApendZekInfo();
    }
    if (WriteFailed(writes))
        return -6;
    if (!DataReadFailure.empty()) {
        FailureText = DataReadFailure;
        return -8;
    }
    for (const std::string& message : QueuedMessages)
        AddReportError(kReportRootLevel, kReportLevel1, -1, std::nullopt, "", message);

    if (const std::error_code ec = SaveQxProjectFile(DstPrjDoc, TargetPrjFile, true)) {
        MAVO_LOG_ERROR(FormatWString("保存文件%s失败", TargetPrjFile) << ": " << ec.message());
        FailureText = FormatLangText("STR_9414", TargetFileName(TargetPrjFile), SystemReason(ec));
        AddReportError(kReportRootLevel, kReportLevel1, -1, std::nullopt, "HMIProject.qx", FailureText);
        return -5;
    }
    return 0;
}

bool CConverPrj::WriteFailed(const CWriteFailureNote& writes) {
    const std::optional<WriteFailure>& failed = writes.Last();
    if (!failed || !IsOwnWriteFailure(*failed, TargetDir))
        return false;
    MAVO_LOG_ERROR(
        FormatWString(failed->ReadBack ? "读取文件%s失败" : "保存文件%s失败", failed->File.string())
        << ": " << failed->Reason.message());
    FailureText = FormatLangText(failed->ReadBack ? "STR_9431" : "STR_9414", TargetFileName(failed->File),
                                 SystemReason(failed->Reason));
    return true;
}

// The sections below fill an element that the new project file brings from the template; a template
// without it would lose the source's section without a word, so each such loss is an error.
void CConverPrj::ReportMissingTargetSections() {
    static constexpr std::pair<const char*, const char*> kSections[] = {
        {"/project/ScreenSet", "/project/ScreenSet"},
        {"/project/HmiSet", "/project/HmiSet"},
        {"/project/PlcSet", "/project/PlcSet"},
        {"/project/SysSet", "/project/SysSet"},
        {"/project/SysSet/PartPassword", "/project/SysSet/PwdProtect"},
        {"/project/AddressLib", "/project/AddressLib"},
        {"/project/StringLib", "/project/StringLib"},
    };
    for (const auto& [source, target] : kSections)
        if (SrcPrjDoc.select_node(source) && !DstPrjDoc.select_node(target))
            AddSectionError(2, std::string_view(source).substr(std::string_view(source).rfind('/') + 1),
                            FormatLangText("STR_9418", std::string(source), TargetFileName(TargetPrjFile),
                                           std::string(target)));
}

int CConverPrj::ConverScreens(CMavo& mavo, CQxProject& qx) {
    const std::size_t screens = qx.m_screens.size();
    const float step = screens == 0 ? 0.0F : 70.0F / static_cast<float>(screens);
    float share = 0.0F;
    CXmlTextWriter out;
    // One record for every part: each is written as soon as it is converted, and the next one is built
    // in the room of its texts.
    _qxPartInfo part;
    for (const _ScreenEntry& screen : qx.m_screens) {
        // The screens are the bulk of a large project's conversion: a stop asked for meanwhile is heeded.
        if (ConversionStopRequested())
            return -7;
        CurScreenNo = screen.ScrnNo;
        AddReportInfo(kReportRootLevel, kReportLevel1, CurScreenNo, "",
                      LangText("STR_4661") + screen.ScrnName);
        if (screen.ScrnFile.empty()) {
            AddReportInfo(kReportLevel1, kReportLevel2, CurScreenNo, "", LangText("STR_4666"));
            continue;
        }
        if (qx.m_scripts.count(screen.ScrnFile) != 0)
            AddReportInfo(kReportLevel1, kReportLevel2, CurScreenNo, "Script", LangText("STR_4500"));
        if (const std::string target = TargetScreenFile(screen.ScrnFile); target != screen.ScrnFile)
            AddReportAlarm(kReportLevel1, kReportLevel2, CurScreenNo, "",
                           FormatLangText("STR_9415", screen.ScrnFile, target));

        if (const int result = ConverScreenFile(mavo, qx, screen.ScrnFile, out, part); result != 0)
            return result;
        share += step;
        PostProgress(28 + static_cast<int>(share));
    }
    return 0;
}

// The parts and groups of one screen file, written to the file as they are converted.
int CConverPrj::ConverScreenFile(CMavo& mavo, CQxProject& qx, const std::string& screenFile,
                                 CXmlTextWriter& out, _qxPartInfo& part) {
    const auto srcParts = mavo.m_parts.find(screenFile);
    if (srcParts == mavo.m_parts.end())
        return 0;
    bool hasContent = BeginScreenFile(out, qx, screenFile);
    for (_mavoPartInfo& src : srcParts->second) {
        CountConvertedItem();
        BuildPartRecord(src, part);
        CurPartType = part.PartType;
        // The screen's source parts are dropped below, so each is handed over rather than copied.
        if (ConverPart(std::move(src), part) < 0) {
            MAVO_LOG_ERROR("Conversion of parts failed");
            return -4;
        }
        hasContent = AppendScreenPart(out, part) || hasContent;
    }

    const auto srcGroups = mavo.m_groups.find(screenFile);
    const auto dstGroups = qx.m_groups.find(screenFile);
    if (srcGroups != mavo.m_groups.end() && dstGroups != qx.m_groups.end()) {
        // The converted groups leave out the empty source groups; so does the pairing.
        std::vector<PartList*> sourceGroups;
        for (PartList& group : srcGroups->second)
            if (!group.empty())
                sourceGroups.push_back(&group);
        auto srcGroup = sourceGroups.begin();
        for (auto dstGroup = dstGroups->second.begin();
             srcGroup != sourceGroups.end() && dstGroup != dstGroups->second.end(); ++srcGroup, ++dstGroup) {
            PartList& members = **srcGroup;
            auto src = members.begin();
            auto dst = dstGroup->begin();
            while (src != members.end() && dst != dstGroup->end()) {
                CurPartType = dst->PartType;
                const int converted = ConverPart(std::move(*src), *dst);
                if (converted < 0) {
                    MAVO_LOG_ERROR("Failed to transform the assembly part");
                    return -5;
                }
                // A group member of a type that is not converted leaves its group.
                dst = converted == 1 ? dstGroup->erase(dst) : dst + 1;
                ++src;
            }
        }
    }
    if (WriteScrernFile(out, qx, screenFile, hasContent) != 0)
        return -4;
    // Nothing reads a screen's parts once its file is written; without this a large project would
    // hold every source part and every converted group at the same time.
    PartList().swap(srcParts->second);
    if (srcGroups != mavo.m_groups.end())
        GroupList().swap(srcGroups->second);
    if (dstGroups != qx.m_groups.end())
        qx.m_groups.erase(dstGroups);
    return 0;
}
