// The project converter: one object that holds every conversion table, the documents of the conversion
// in progress and the queues that the conversion fills. Its methods are the part conversion (defined under
// parts/) and the project conversion (defined here under driver/).
//
// One converter serves a whole run of the program: the tables are loaded once, by the constructor and by
// LoadPartsMappingTable, and are only read afterwards. A conversion (ConverMavo) resets the per-conversion
// members itself, so two conversions in one run see the same tables and nothing else of each other.
// The converter takes no lock: one thread at a time converts with it.
#pragma once

#include "driver/attrstep.h"
#include "driver/recordset.h"
#include "foundation/addrtag.h"
#include "foundation/convhelpers.h"
#include "foundation/folderindex.h"
#include "foundation/mavo.h"
#include "foundation/partinfo.h"
#include "foundation/qxproject.h"
#include "foundation/xmlwriter.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

// A row of the panel model map: which target panel replaces a source model.
struct _ConHmiTypeInfo {
    int HmiIndex = 0;
    int PortDeal = 0;
    int Width = 0;
    int Height = 0;
    std::string QX; // the target model name
};

// The target panel size handed from the conversion start to the driver.
struct _HMIINFO {
    int32_t Width = 0;
    int32_t Height = 0;
};

// One state of a rendered part picture.
struct _ZekStatusInfo {
    int32_t Pattern = 0;
    uint32_t FrnColor = 0;
    uint32_t BgColor = 0;
};

// One use of a drawing by a part: the picture it becomes and the look of each of its states.
struct _PartZekInfo {
    int32_t StatusCount = 1;
    int32_t PictureId = 0;
    int32_t QuarterTurns = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t FrameColor = 0;
    uint32_t FillColor = 0xFFFFFF; // 0xFFFFFF: no fill
    std::vector<_ZekStatusInfo> States;
    // The part that first showed this look, by its screen and name: a picture that cannot be made after
    // the screens are converted is reported with it.
    int32_t ScreenNo = -1;
    std::string PartName;
};

// The writes of a conversion that failed (foundation/fileio.h).
class CWriteFailureNote;
// The drawing library's calls that render part pictures (parts/zekengineapi.h).
class CZekEngineApi;
// The picture files of one conversion of the picture library (parts/gallerypictures.h).
class CGalleryPictures;

// One bit entry of the address-mapping file, its addresses converted.
struct _BitAddrMapInfo {
    std::string PLCAddr;
    std::string PLCAddr1;
    std::string DstAddr;
    std::string ContralAddr;
    int FunType = 0;
    int Len = 0;
    int Monitor = 0;
    int Refresh = 0;
    int ConType = 0;
    int EnableWrite = 0;
    int WriteLen = 0;
};

// One word entry of the address-mapping file, its addresses converted and its data formats in target codes.
struct _WordAddrMapInfo {
    std::string PLCAddr;
    std::string PLCAddr1;
    std::string DstAddr;
    std::string ContralAddr;
    std::string DigitCount;
    int FunType = 0;
    int Len = 0;
    int Monitor = 0;
    int Refresh = 0;
    int ConType = 0;
    int DataFormatL = 0;
    int DataFormatR = 0;
    int DataFormat = 0;
    int HighToLowL = 0;
    int HighToLowR = 0;
    int HighToLow = 0;
    int EnableWrite = 0;
    int WriteLen = 0;
};

// One edited row of the register list: the row and the address the user typed for the register.
struct _AddrListInfo {
    int row = 0;
    std::string NewAddr;
};

// Old address to its edit, applied in ascending order of the old address.
using AddrEditMap = std::map<std::string, _AddrListInfo>;

// A file of the project that an address update left as it was, and why.
struct AddrFileFailure {
    std::filesystem::path File;
    std::string Reason;
};

// What an address update did, besides its result.
struct AddrReplaceOutcome {
    std::set<std::string> replaced;  // old addresses replaced in at least one file that was written
    std::set<std::string> unwritten; // old addresses that a file left as it was still holds (every edit's
                                     // when a file could not be read)
    std::vector<AddrFileFailure> failures; // in the order the files were taken
};

// What the parts mapping table says about one target node of one part type.
struct _MappingNodeRule {
    bool HasMavoNode = false;
    std::string MavoNode;                                        // the source node that feeds the node
    std::map<std::string, std::string, std::less<>> SourceAttrs; // target attribute to its source attribute
    std::set<std::string, std::less<>> Defaults;                 // target attributes with a default value
};

// The steps of the nodes of one part type converted from one source type: per mapping node ("Label" for
// every label node, "Channel" for every channel node) its rule and its attributes' steps by name.
struct _NodeMappingSteps {
    const _MappingNodeRule* Rule = nullptr;
    std::vector<std::pair<std::string, _AttrMappingStep>> Attrs; // ordered by name
};
// The steps of one part type converted from one source type, with what the part type alone decides.
struct _PartMappingSteps {
    std::optional<int32_t> PictureGroup; // the group of drawings its pictures are rendered from, if any
    bool Shape = false;                  // one of the shape types
    std::map<std::string, _NodeMappingSteps, std::less<>> Nodes;
};

class CConverPrj {
public:
    // Loads the start-up tables from the data folder (the tables, templates and language files that ship
    // with the program). A table that does not load stays empty; its loader has logged why.
    explicit CConverPrj(std::filesystem::path dataDir);
    ~CConverPrj();
    CConverPrj(const CConverPrj&) = delete;
    CConverPrj& operator=(const CConverPrj&) = delete;

    const std::filesystem::path& DataDir() const { return m_dataDir; }

    // The first table of the data folder that did not load (its own and the address converter's), as
    // "<file>: <reason>"; empty when every table loaded. A conversion cannot do without any of them.
    std::string TableLoadFailure() const;

    // The drawing family names of ZEKPath.xml in the data folder: read by LoadGalleryNames, which the check
    // of the data folder before each conversion calls, or else when first needed. Why they did not load, else
    // empty.
    std::string LoadGalleryNames();
    const CGalleryNameMap& GalleryNames();

    // ---- Start-up tables -------------------------------------------------------------------------------
    int InitDataByXml();
    void InitShapeTypes();
    void InitTrigHideTypes();
    int InitConHmiTypeMap();
    bool GetConHmiType(const std::string& mavoModel, _ConHmiTypeInfo& info) const;
    // Prepares the address converter for a source project before its conversion starts: the names of its
    // address library and the register map. -1 when the parts mapping table has not loaded.
    int InitAddrLibTag(const std::filesystem::path& srcPrjFile);
    // The same from the source project file's document.
    int InitAddrLibTag(const pugi::xml_node& srcPrjDoc);

    // ---- System registers ------------------------------------------------------------------------------
    int LoadRegisterTable();
    // 0 when the address named a system register and was converted; otherwise the address is left for
    // the address converter.
    int ConverSysRegAddr(std::string& addr);
    int ConverHdAddr(std::string& addr);
    int RenameHdRegister(std::string& addr, int kind, std::size_t pos);

    // ---- Parts mapping table ---------------------------------------------------------------------------
    int LoadPartsMappingTable();
    int ReadPartsMapping();
    int ReadAttrDefaults(const std::string& partType, NodeMap& rules);
    void ForceTemplateDefaults(const std::string& partType, const std::string& nodeName, AttrMap& attrs);

    // ---- Part classification, part lists and the screen files --------------------------------------------
    int ClassifyPartType(const std::string& srcPartType, _qxPartInfo& part);
    // The record a source part starts its conversion from: its target type, classify type and nodes. A
    // record used before is refilled, keeping its memory.
    void BuildPartRecord(const _mavoPartInfo& source, _qxPartInfo& part);
    void ConverPartList(QxPartList& out, const PartList& src);
    void ConverGroupParts(const CMavo& mavo, CQxProject& qx);
    // One screen file in three steps: the root and the screen's script (true when it has one), each
    // converted part (true when it is written; a part of a type without target type is written only as a
    // group member), then the screen's groups and the file itself. The last gives 0 when the file was
    // written or its name refused (reported), -4 when it could not be written.
    bool BeginScreenFile(CXmlTextWriter& out, const CQxProject& qx, const std::string& screenFile);
    bool AppendScreenPart(CXmlTextWriter& out, const _qxPartInfo& part, bool inGroup = false);
    int WriteScrernFile(CXmlTextWriter& out, const CQxProject& qx, const std::string& screenFile,
                        bool hasContent);
    void WriteScreenScript(CXmlTextWriter& out, const _ScriptInfo& script);
    int WritePartNodes(CXmlTextWriter& out, const NodeMap& nodes);
    // Gives the root of a screen file without content an end tag of its own, in the saved text.
    static void FixScrInfoEndTag(std::string& text);

    // ---- Part conversion -------------------------------------------------------------------------------
    // 0 converted; 1 the part type is not converted (reported, the record left as built); -1 the parts
    // mapping gives a target attribute no source (the conversion cannot go on).
    int ConverPart(_mavoPartInfo src, _qxPartInfo& part);
    int ApplyPartsMapping(std::string_view partType, std::string& node, std::string& attr);
    std::string GetSourceAttrValue(const _mavoPartInfo& src, const std::string& node,
                                   const std::string& attr);
    void FixSourceAttrValue(const MavoAttrMap& srcNode, const std::string& srcPartType,
                            const std::string& attr, std::string& value);
    int ConverAttrValueByType(std::string_view partType, const std::string& attr, std::string& value);
    // The two functions above in two steps each: what the names decide (once per mapping step), then the
    // work on the value.
    _SourceRule SourceRuleOf(std::string_view srcPartType, std::string_view node, std::string_view attr);
    std::string ReadSourceValue(const _mavoPartInfo& src, const std::string& node, const std::string& attr,
                                const _SourceRule& rule);
    static bool FixApplies(std::string_view srcPartType, std::string_view attr);
    static _ValueRule ValueRuleByType(std::string_view partType, std::string_view attr);
    void ApplyValueRule(_ValueRule rule, _GeneralRule general, const std::string& attr, std::string& value);

    // ---- Labels, channels and part addresses -----------------------------------------------------------
    void ConverPartLabels(const _mavoPartInfo& src, _qxPartInfo& part);
    void ConverPartChannels(const _mavoPartInfo& src, _qxPartInfo& part);
    void ConverAttrValue(const std::string& attr, std::string& value);
    // ConverAttrValue in two steps: the rule of the name, then the work on the value. The rule of a
    // mapping step asks the address converter's name tables again only when they have changed.
    static _GeneralRule GeneralRuleOf(std::string_view attr);
    _GeneralRule GeneralRuleOf(const _AttrSource& source) const;
    void ApplyGeneralRule(_GeneralRule rule, const std::string& attr, std::string& value);
    std::string GetAddrShowName(std::string attr);
    // Whether an attribute holds a PLC address (it has a show name).
    bool IsAddressAttr(std::string_view attr) const;
    // The address converter by kind or by attribute name; a failure's text opens with `subject` (the
    // setting or section the address belongs to) or, when none is given, the attribute's show name.
    std::string ConverAddrByType(std::string addr, int kind, int& errCode, std::string& errText,
                                 std::string_view subject);
    std::string ConverAddrByName(int& errCode, std::string& errText, std::string attr, std::string addr,
                                 std::string_view subject = {});

    // ---- Per-type part converters ----------------------------------------------------------------------
    void SetPartTypeName(const std::string& srcPartType);
    void CheckPartAttrs(const std::string& srcPartType, MavoNodeMap& srcNodes);
    int ConverNumericFormat(MavoNodeMap& srcNodes);
    void ConverNumericDataLimit(NodeMap& nodes);
    int ConverPartPicture(int group, MavoNodeMap& srcNodes, _PartZekInfo& zek);
    bool ConverStartTimeType(std::string& startTime, const _mavoPartInfo& src);
    static bool UsesStartTime(std::string_view srcPartType);
    bool HasTextMoveZoom(const MavoNodeMap& srcNodes);
    void SetShapePatternValue(const MavoNodeMap& srcNodes);
    int GetShapePatternValue(const std::string& srcPartType, const std::string& attr, std::string& value,
                             const MavoAttrMap& general);
    static bool ShapePatternApplies(std::string_view srcPartType, std::string_view attr);
    int GetMeterDecimalPoint(const MavoNodeMap& srcNodes);
    int ConverWordShowStates(const MavoNodeMap& srcNodes, std::vector<std::string>& states);
    void ConverPartDataFormat(int wordCount, std::string& value, bool channelFormat);
    int ConverMarkRange(int formatCode, std::string& value, int decimals);
    void ConverTimeSpan(std::string& value);
    void GetGridDefaultValue(const std::string& attr, std::string& value);
    void ConverTrendAttrValue(const std::string& attr, std::string& value);
    void ConverXYAttrValue(const std::string& attr, std::string& value);
    void ConverDownListAttrValue(const std::string& attr, std::string& value);
    void ConverFunctionSwitch(const MavoNodeMap& srcNodes, NodeMap& nodes);
    void ConverLogDispTable(_mavoPartInfo src, NodeMap& nodes);
    void ConverWindowScreen(std::string srcPartType, NodeMap& nodes);
    void ConverTrendChannels(NodeMap& nodes);
    void ConverRotatePic(int formatCode, NodeMap& nodes);
    void ConverGrid(NodeMap& nodes);
    void ConverArc(NodeMap& nodes);
    void ConverBar(NodeMap& nodes);
    void ConverPolygon(NodeMap& nodes);
    void ConverCircle(NodeMap& nodes);
    void ConverArcScale(NodeMap& nodes);
    // A rectangle's colour addresses: the green and blue ones are the two registers after the source's red
    // one, each converted as the red one was.
    void ConverRect(const MavoNodeMap& srcNodes, NodeMap& nodes);
    void ConverRecipeTrans(const MavoNodeMap& srcNodes, NodeMap& nodes);
    void ConverDiscRecord(NodeMap& nodes, int history);
    void ConverBitSwitchGlint(NodeMap& nodes);
    void ConverWordShowBuzzer(NodeMap& nodes);
    void ConverShapeLineType(NodeMap& nodes);
    // The target line width ("1", "2", "3" or "5") that a source line type draws with.
    static std::string LineTypeToWidth(int lineType);
    // A source line type of a trend channel as the target's line type.
    static std::string ConverLineTypeValue(std::string_view value);
    // The direction of a point seen from a centre, in whole degrees counter-clockwise from the right
    // (screen y grows downwards); a point straight right is 360, one at the centre 270.
    static float CalcPointAngle(int cx, int cy, int px, int py);
    void ConverTrigHide(NodeMap& nodes);
    void ConverXYSampling(NodeMap& nodes, bool xyChannelFlag);
    // The steps of a combined-function part from the source part's action nodes: the count of steps; -1 when
    // the target General lacks TotalStep (nothing written) or Timer (the steps and their count written).
    int ConverCmpFuncFunc(const MavoNodeMap& srcNodes, NodeMap& nodes);
    // One address of a part attribute in place: a system register first, else by the attribute's name; a
    // failure of the address converter becomes an error item of the part. Returns 0.
    int ConverCmpFuncAddr(std::string attr, std::string& addr);
    // A source data format of a step as the target's code, with the range of its constants (`wordCount` 1:
    // the two-word range). Returns 0.
    static int ConverCmpFuncDataFormat(int wordCount, int& format, int64_t& low, int64_t& high);

    // ---- Project conversion ----------------------------------------------------------------------------
    // 0; -1 the source project file does not load; -2 the target project file does not load; -4 a part
    // of a screen failed, or a screen file was not written; -5 a member of a part group failed, or the
    // target project file was not saved; -6 another file of the new project was not written (a section's
    // file, a picture); -7 the conversion was asked to stop (ConversionStopRequested, looked at before each
    // screen); -8 a drawing of the data folder could not be read (DataReadFailure). FailureText tells the
    // user why, where the reason is a file.
    int ConverMavo(CMavo& mavo, CQxProject& qx, std::string targetDir, _HMIINFO hmiInfo, bool portrait);

    // Project sections, fonts, pictures, recipes, address mapping and record sets, in the driver's order.
    // Each reads the source project document and writes the target documents or files; the driver does not
    // examine their results, the sections report their own findings. A file of the new project that could
    // not be written is no finding of the source: it stops the conversion (ConverMavo).
    void AddReportPreamble();
    void ConverScreenScript(ScriptsByScreen& scripts);
    // Chooses the target names of the screen files whose source names carry a folder (TargetScreenFiles):
    // the target's screens are files directly in its screens folder, so such a file gets the folder
    // names joined to its own by "_", made unique among the names of the folder and of the other screens
    // (without regard to case). A screens folder that cannot be listed is noted as a file of the new
    // project that could not be read back (NoteReadBackFailure), and nothing is planned.
    void PlanScreenFiles(const CQxProject& qx);
    // The name a source screen file has in the target's screens folder.
    std::string TargetScreenFile(const std::string& srcScreenFile) const;
    // A file of the new project as report items and failure texts name it: by its place in the project
    // ("screens/3.hsc"), as the folder it is built in is renamed or removed when the conversion ends.
    std::string TargetFileName(const std::filesystem::path& file) const;
    // A file of the source project as report items name it: by its place in the project
    // ("Recipe/Rep0000.rcp").
    std::string SourceFileName(const std::filesystem::path& file) const;
    int ConverScreenSet();
    // 0; -1 when either project lacks its panel section.
    int ConverHmiSet(_HMIINFO& hmiInfo);
    // 0; -1 when either project lacks its PLC section.
    int ConverPlcSet();
    // 0 written; -1 no protocol file in the source; -2 it does not load; -3 its link has no LinkId; -4 the
    // target file was not saved.
    int ConvertUserDefindedProtocol();
    std::string ConverUserProtoAddr(int linkId, std::string partAddr);
    // -1 the source lacks the section; -2 it was used (reported); 0 otherwise.
    int ConverPrnSet();
    int ConverPlcDebug();
    // 0; -1 when either project lacks its system settings.
    int ConverSysSet();
    // 0; -1 source or target lacks its password section; -2 a password is missing or not usable.
    int ConverPassword();
    int ConverFunctionSet();
    int ConverAddressLib();
    // The target register type letter of an address-library entry; error code 5 when no register row has
    // its number.
    std::string GetLibAddrType(const std::string& typeLetter, const std::string& number, int& errCode);
    int ConverStringLib();
    // The target's Font.hft from the source font library, with the six default fonts appended. 0 (also
    // when a file cannot be read or written: nothing is written then); -1 without a target font library, or
    // when `ownCopy` (the library is the reader's rescaled copy, which this run wrote) cannot be read back.
    // `sourceRead`, when given, says whether the library was read.
    int ConverFont(std::string srcFontLib, bool ownCopy = false, bool* sourceRead = nullptr);
    // The source picture library into the target's: every picture decoded, written as a scrambled PNG with
    // a number 100 higher, and listed in G_Picture.xml. 0; -1 an index does not load; -2 the source index
    // has no library node; -3 the target index cannot be saved; -4 the target library folder cannot be made.
    int ConverBmp(std::string srcGalleryFile);
    // Raises the highest picture id, after which the rendered drawings are numbered, above every picture
    // number the source project refers to (parts and screen backgrounds), listed in its index or not: no
    // part may show a rendered drawing in place of its own picture, also when the index did not load.
    void ReserveReferencedPictures(const CMavo& mavo);
    // One source picture (a name below the source G_bmplib) as a target picture file (a name below the
    // target G_bmplib), its transparent colour made transparent when `transparent` is set, through the
    // picture files of the library being converted. 0, or -1 (with a report item that says why) when the
    // picture cannot be read or written.
    int HandleBmpFile(CGalleryPictures& pictures, std::string srcFile, std::string dstFile, bool transparent,
                      uint32_t transColor);
    // 0 converted or no source recipe; -1 the target Recipe folder cannot be made; -2 the source does not
    // load; -3 it lacks General or DataStyle; -4 its second Record is missing or not row 1; -5 fewer than
    // three columns; -6 the target file was not saved.
    int ConverRecipe(std::string srcRecipeFile);
    void ConverRecipeDataFormat(int nuCount, std::string& dataFormat);
    // 0 written; -1 the source file does not load; -2 the target file was not saved.
    int ConverAddrMap(std::string srcAddrMapFile);
    int ConverBitAddrMap(int& conType, std::string& contralAddr, std::vector<_BitAddrMapInfo>& entries);
    int ConverWordAddrMap(int& conType, std::string& contralAddr, std::vector<_WordAddrMapInfo>& entries);
    int ConverRecordSets(std::string srcProjectFile);
    // Renders every state of every queued use of one drawing into the target picture library. 0; -1 no
    // engine; -2 the drawing does not open; -3 the library folder cannot be made. Each picture that is not
    // made is an error item of the rendered pictures' section.
    int DealZek(const std::string& drawingPath, std::vector<_PartZekInfo>& uses);
    // Draws the state the engine holds into a picture file of `width` x `height` pixels (a plain area of
    // the fill colour while the fill flag is set). 0; -1 an empty or oversized picture; -2 the engine
    // does not draw; -3 the picture cannot be encoded or written. `reason` (when given) says why.
    int RenderStatusPicture(void* engine, int width, int height, const std::string& pictureFile,
                            std::string* reason = nullptr);
    // Lists the rendered pictures in the target's G_Picture.xml. 0; -1 it does not load; -2 not saved.
    int ApendZekInfo();
    // Why the drawing cannot be rendered, in the user's words; empty when the drawing library opens it.
    std::string DrawingProblem(const std::string& drawing);
    // Why the drawing library did not open `drawing`, in the user's words, from the reason it gives where
    // the file could not be read (`unread`, else empty). A drawing that cannot be read (an I/O error, no
    // permission, no descriptor left; not its absence) is noted instead (NoteUnreadableDrawing): empty then.
    std::string OpenProblem(const std::string& drawing, const std::error_code& unread);
    // A drawing of the data folder that cannot be read means a damaged installation, which no report item
    // of a part stands for: the first such file is kept in DataReadFailure, with why.
    void NoteUnreadableDrawing(const std::string& drawing, const std::error_code& reason);
    // An error item of the pictures rendered after the screens, under that section's first-level item,
    // with the screen and name of the part that first showed `use`.
    void AddRenderError(const _PartZekInfo& use, const std::string& caption);

    // ---- Register references in script texts ------------------------------------------------------------
    // The four rewriting steps every script text passes, in this order.
    std::string ConverScriptText(std::string text);
    void ConverScriptHdAddr(std::string& text);
    void RenameScriptHdw(std::string& text, int connection);
    void RenameScriptHdx(std::string& text, int connection);
    void ConverScriptSysReg(std::string& text);
    void ConverScriptAddr(std::string& text);
    void ConverScriptHp(std::string& text, int connection);
    void ConverScriptHpx(std::string& text, int connection);
    void ConverScriptHpw(std::string& text, int connection);

    // ---- Replacement of edited addresses in a built project ------------------------------------------
    // Rewrites the screen files (those of the screen list but the template's system screens, and the
    // screen files (*.hsc) of the screens folder that the list does not name, such as the common window
    // 1002), the project file, the address-mapping file and the record-set file of the project in
    // `targetDir`, as the user may write them (see WriteUserFile: a link stays a link, a file the user may
    // not write is one that could not be rewritten). An edit whose new address breaks the address rules is
    // not applied. `outcome` (when given) receives which old addresses were replaced, and the files that
    // could not be rewritten with why (the screens folder, when it could not be listed). 0; -1 the project
    // file does not load; -2 it lists no screen, or a file could not be rewritten (the others are). Once an
    // allocation failed in the update, also one that a library hid, no file is written: memory that ran
    // out is thrown (std::bad_alloc), and the files not written before keep their text.
    int UpdataScreenAddr(const std::filesystem::path& targetDir, const AddrEditMap& edits,
                         AddrReplaceOutcome* outcome = nullptr);
    // The screen files, with progress from 10 towards 90. 0; -1 for an empty list; -2 when a file failed.
    int DealReplaceAddr(const std::vector<std::filesystem::path>& files, const AddrEditMap& edits);
    // 0 rewritten (or nothing to rewrite, or no such file); -1 the file could not be read or written.
    int ReplaceAddrInFile(const std::filesystem::path& file, const AddrEditMap& edits);

    // ---- Report items about the part being converted (third level, current screen and part) --------------
    void AddPartWarning(std::string_view strId);
    void AddPartError(std::string_view strId);

    // ---- Record sets: ReportRecord.xml of the target folder ----------------------------------------------
    // The dispatcher and the nine record-set conversions, each of the source project file. The data records
    // create ReportRecord.xml; every later set opens it and appends its section. Results: 0; -1 the source
    // does not load; -2 the target file does not load (data records: not saved); -3 not saved. The
    // disc records: -2 the source has none, -3 not loaded, -4 not saved.
    int ConverDataRecord(std::string srcProjectFile);
    void ReadDataRecord(std::vector<_DataGroupInfo>& groups);
    int ConverTrend(std::string srcProjectFile);
    void ReadTrend(std::vector<_TrendInfo>& trends);
    int ConverXYTrend(std::string srcProjectFile);
    void ReadXYTrend(std::vector<_TrendInfo>& trends);
    int ConverWordAlarm(std::string srcProjectFile);
    void ReadWordAlarm(std::vector<_WordAlarmInfo>& alarms);
    int ConverBitAlarm(std::string srcProjectFile);
    void ReadBitAlarm(std::vector<_BitAlarmInfo>& alarms);
    int ConverEventSet(std::string srcProjectFile);
    int ConverDiscSet(std::string srcProjectFile);
    void ReadDiscSet(std::vector<_TrendInfo>& trends);
    int ConverMultiLink(std::string srcProjectFile);
    int ConverWebSet(std::string srcProjectFile);
    // Opens the source project file of the record sets as RecordSetDoc: the document of the conversion
    // when it is the file the conversion reads, else the file parsed on its own. Empty, or why the file
    // does not load.
    std::string OpenRecordSetSource(const std::string& srcProjectFile);
    // The address step of the record sets: the system-register conversion first, then the address converter
    // as a bit (kind 0) or word (kind 1) address. Returns the converted address; a failure of the address
    // converter leaves its code in `errCode` and its explanation, opening with `subject`, in `errText`
    // (code 0 otherwise).
    std::string ConverRecordSetAddr(std::string addr, int kind, int& errCode, std::string& errText,
                                    std::string_view subject);
    // The target's format code of a source data-format index.
    static int GetDataFormatCode(int index);

    // ---- Members ---------------------------------------------------------------------------------------
    // Per part: set by the part conversion and the checks it runs.
    bool IsTransparent = false;
    uint8_t ShapePatternValue = 0;
    bool FillFlag = false;
    uint32_t FillColor = 0xFFFFFF;
    int32_t CurGalleryIndex = 0;
    std::map<int32_t, std::pair<int32_t, int32_t>> PictureSizeMap;
    // The look of display parts without a drawing, copied into such a part as its SVGColor node. The map
    // holds its start values (DefaultDrawAttrMap) whenever a part starts.
    bool DrawAttrFlag = false;
    int32_t DrawAttrInt = 1;
    AttrMap DrawAttrMap;
    static const AttrMap& DefaultDrawAttrMap();
    bool ScalingFlag = false;
    // -1 until the parts mapping table has loaded, then 0: a conversion cannot start before.
    int32_t TablesStatus = -1;
    // The first of the converter's own tables that did not load ("<file>: <reason>").
    std::string TableFailure;
    int32_t CurScreenNo = -1;
    // 1 when the current source part type is converted, else 0; the part's caption format goes with it.
    int32_t SupportFlag = 0;
    float YScale = 1.0F;
    float XScale = 1.0F;
    int32_t PanelWidth = 0;
    int32_t PanelHeight = 0;
    std::string CurPartName;
    std::string CurPartType;
    std::string TargetDir;
    std::string PartCaptionFormat;
    std::string SourceDir;
    std::string SourcePrjFile;
    std::string TargetDir2;
    std::string TargetPrjFile;
    // Why the last conversion stopped, in the user's language (which file, what was wrong); empty when
    // it did not stop, or stopped for a reason that only the log names.
    std::string FailureText;
    // The source project's user-defined protocol file; empty when the project names none that may be read.
    std::filesystem::path SourceUserProtoFile;
    // The source project file's document: while a conversion runs (ConverMavo), the one the reader parsed,
    // so that the file is parsed once per conversion. A section converted on its own reads the document it
    // is given.
    pugi::xml_node SrcPrjDoc;
    // Its document element (the project element of a project file); empty without a document.
    pugi::xml_node SrcProjectElement() const;
    pugi::xml_document DstPrjDoc;
    pugi::xml_document PartsMappingDoc;
    // The document the record sets are read from (OpenRecordSetSource).
    pugi::xml_node RecordSetDoc;
    CAddrConver AddrConver;
    std::set<std::string, std::less<>> ShapeTypes;
    // System-register addresses that had no automatic mapping; the report lists them for the user.
    std::set<std::string> UnmappedRegisters;
    std::set<std::string, std::less<>> TrigHideTypes;
    // Messages of the PLC settings, posted as errors once the parts are converted.
    std::vector<std::string> QueuedMessages;
    std::vector<std::string> ScriptRegisters;
    AttrMap CmpFuncLabels;
    RegisterMap RegisterTable;
    // Templates of the label node and, per part type, of the channel node.
    AttrMap LabelTemplate;
    std::map<std::string, AttrMap, std::less<>> ChannelTemplates;
    std::map<int32_t, int32_t> DiscRecordMap;
    // Per target part type: every node and attribute of a converted part with its template value.
    std::map<std::string, NodeMap, std::less<>> PartRules;
    // Per target part type and node: where the mapping takes the node's values from.
    std::map<std::string, std::map<std::string, _MappingNodeRule, std::less<>>, std::less<>> MappingIndex;
    std::set<int32_t> SimulatorConnections;
    // Source screen file name to its target name, for the names that carry a folder.
    std::map<std::string, std::string> TargetScreenFiles;
    std::set<std::string, std::less<>> SourceModels;
    std::map<std::string, _ConHmiTypeInfo, std::less<>> ConHmiTypeMap;
    int32_t LiveTrendCount = 0;
    int32_t HighestPictureId = 0;
    pugi::xml_document GalleryDoc;
    std::vector<_PartZekInfo> RenderedPictures;
    // Part types whose pictures are rendered, with the group of drawings they come from.
    std::map<std::string, int32_t, std::less<>> PictureGroups;
    // Drawings to render: drawing path to its distinct uses.
    std::map<std::string, std::vector<_PartZekInfo>> PictureQueue;
    // Why a drawing cannot be rendered (empty when it can), by its path: each drawing is tried once per
    // conversion, when a part first shows it.
    std::map<std::string, std::string, std::less<>> DrawingProblems;
    // The first file of the data folder that could not be read while the screens' pictures were made,
    // with why, as the failure of the conversion says it; empty while there is none. The conversion fails
    // on it once the pictures are done (ConverMavo).
    std::string DataReadFailure;
    // Whether the section of pictures rendered after the screens has its first-level item yet.
    bool RenderSectionStarted = false;
    // The drawing library the pictures are rendered with; the linked library unless a test says otherwise.
    CZekEngineApi* ZekEngine;

private:
    // Keeps the first table failure; later ones are only logged.
    void NoteTableFailure(const std::filesystem::path& file, const std::string& reason);
    void IndexPartsMapping();
    // ApplyPartsMapping in two steps: the rule of a target node (null when the table has none), then the
    // source node and attribute of one target attribute of it.
    const _MappingNodeRule* FindMappingRule(std::string_view partType, std::string_view node) const;
    int MapPartAttribute(const _MappingNodeRule* rule, std::string_view partType, bool shapePattern,
                         std::string_view targetAttr, std::string& node, std::string& attr) const;
    // The mapping steps of a part type converted from a source type, worked out on first use.
    _PartMappingSteps& PartMappingSteps(std::string_view partType, std::string_view srcPartType);
    // The step of `attr`, found from position `next` on in the node's ordered steps (the attributes of a
    // node are visited in order, so the search only moves forward), or added there.
    const _AttrMappingStep& AttrMappingStep(_NodeMappingSteps& steps, std::size_t& next,
                                            std::string_view partType, std::string_view srcPartType,
                                            std::string_view mappingNode, std::string_view attr);
    void ReportMissingTargetSections();
    // Whether a file of the new project failed to be written while `writes` lived; FailureText then names
    // it and why.
    bool WriteFailed(const CWriteFailureNote& writes);
    int ConverScreens(CMavo& mavo, CQxProject& qx);
    int ConverScreenFile(CMavo& mavo, CQxProject& qx, const std::string& screenFile, CXmlTextWriter& out,
                         _qxPartInfo& part);
    int ConverPartAttrs(_mavoPartInfo& src, _qxPartInfo& part);
    void ConverByPartType(const _mavoPartInfo& src, _qxPartInfo& part, int formatCode);

    std::filesystem::path m_dataDir;
    pugi::xml_document m_addrMapDoc; // the source address-mapping file while it is converted
    // The lookup of the source project's files, the reader's, while a conversion runs.
    CProjectFolder* m_sourceFolder = nullptr;
    // The drawing folders of the data folder as a conversion found them.
    CFolderIndex m_drawingFolders;
    CGalleryNameMap m_galleryNames;
    bool m_galleryNamesRead = false;
    // A source project file that the record sets were given outside a conversion.
    pugi::xml_document m_recordSetSource;
    // Texts made from the language table once per conversion: per source part type whether it is
    // converted and its caption format.
    std::map<std::string, std::pair<int, std::string>, std::less<>> m_partTypeNames;
    // The attribute mapping steps by target part type and source part type. Like the tables they come
    // from, they are emptied only when a conversion starts.
    std::map<std::string, std::map<std::string, _PartMappingSteps, std::less<>>, std::less<>> m_mappingSteps;
    // Whether an attribute name holds an address, by name, with the sizes of the address converter's name
    // tables it was read from (the tables only grow, so a change of size is a change of content).
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    mutable std::unordered_map<std::string, bool, StringHash, std::equal_to<>> m_addressAttrs;
    mutable std::pair<std::size_t, std::size_t> m_addressAttrsFrom;
};
