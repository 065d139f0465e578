// The source project reader: a Mavo project folder loaded once, then only read by the conversion.
//
// Calling order: construct on the source folder; only when the panel size changes, set the two factors and
// the scaling flag and call ModifyFontLib(); then LoadPrjFile(); then hand the object to the driver, which
// reads the fields below directly. The factors must be set before LoadPrjFile(), which rescales the
// geometry of every part while it reads the screen files.
//
// Nothing in the source folder is ever written. Every file name a project file gives is joined with the
// checked join: a name that would leave the project folder (absolute, a drive letter, "..", a link that
// points out) is refused, logged and noted, never followed. Names are matched without regard to case when
// the exact name is missing, as the projects come from Windows.
//
// The attribute texts of the source part records live in the reader's text arena: a part record, and every
// copy of it, is valid as long as the reader that made it.
#pragma once

#include "foundation/attrnames.h"
#include "foundation/fileio.h"
#include "foundation/partinfo.h"
#include "foundation/partshapes.h"
#include "foundation/projectfolder.h"
#include "foundation/tempdir.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMavo {
public:
    explicit CMavo(const std::filesystem::path& sourceFolder);
    ~CMavo();
    CMavo(const CMavo&) = delete;
    CMavo& operator=(const CMavo&) = delete;

    // Copies the font library into a private temporary folder and scales the height of every font record
    // by the vertical factor; the font library path then names the copy. Does nothing unless scaling is on;
    // a library that cannot be read stays in use as it is (logged; the font conversion names it, and a read
    // that failed is kept for NoteFontHeightsKept, since the font conversion may read it after all). A copy
    // that cannot be made (its folder or its file) is returned: the fonts would keep their unscaled
    // heights, so the conversion cannot go on; the font library path is unchanged then.
    [[nodiscard]] std::optional<WriteFailure> ModifyFontLib();

    // Reads the project file and every screen file it lists. 0; -1 when the reader is not usable, already
    // loaded, or its font library is missing; -2 when the project file does not load; -3 when it lists no
    // screen; -5 when a listed screen file fails to load.
    int LoadPrjFile(const std::filesystem::path& prjFile);
    // The same with the project file already parsed (LoadXmlOrReason): the reader keeps the document, and
    // the conversion reads it from here; the file is parsed once per conversion.
    int LoadPrjFile(const std::filesystem::path& prjFile, pugi::xml_document parsed);

    // The lookup of the project's files, which the whole conversion shares.
    CProjectFolder& Folder() { return m_folder; }

    // Why LoadPrjFile() failed, for the user: the file and what is wrong with it (empty when it did not
    // fail).
    const std::string& GetLoadFailure() const { return m_loadFailure; }

    // The notes about what the reader left out: system screens whose file is not named after their number,
    // screens whose file name was refused, screen files whose root element is no screen, font records the
    // font library claims but does not hold. The worker posts each as an error item.
    std::vector<std::string> GetSkippedScreenMsgs() const { return m_skippedScreenMsgs; }

    // Whether m_fontLibPath is the rescaled copy that ModifyFontLib wrote in the reader's own folder.
    bool FontLibIsOwnCopy() const { return m_fontLibOwnCopy; }
    // Once the font conversion has read the source library that ModifyFontLib could not read, notes that
    // its fonts keep the heights of the old panel; a library that the conversion could not read either is
    // named there, with its fonts not converted at all.
    void NoteFontHeightsKept();

    // One screen file into part records, its groups and its scripts. 0, or -1 when the file does not load
    // or a top-level part lacks its type or name (the parts before it stay in the list).
    int LoadHscFile(const std::filesystem::path& file, PartList& parts, _ScriptInfo& script,
                    GroupList& groups);
    void ReadScreenScript(pugi::xml_node scriptNode, _ScriptInfo& script);
    // 0, or -1 (nothing appended) when the part's type or name is empty.
    int ReadPartInfo(pugi::xml_node partNode, PartList& parts);
    // The members of a group part, nested groups flattened into it in document order. 0, or -1 when a
    // member has no type: that ends the group it belongs to, the members before it stay.
    int ReadGroupParts(pugi::xml_node groupNode, PartList& parts);
    // "Label001", "Channel002", ... numbered per part; any other node under its own name.
    std::string GetPartNodeKey(pugi::xml_node node);
    // Rewrites one geometry value of a `General` node with the factors.
    void RescaleGeometry(std::string_view name, std::string& value) const;

    // Read directly by the driver and the part lists.
    int m_nStatus = 0;       // -1 when the font library or the gallery file is missing
    int m_nLabelIndex = 1;   // next number of a `Label` node of the part being read
    int m_nChannelIndex = 1; // next number of a `Channel` node of the part being read
    int m_nLoaded = 0;       // 1 once LoadPrjFile() has read the project file
    float m_fScaleY = 0.0f;  // vertical factor, meaningful while m_bScale is set
    float m_fScaleX = 0.0f;  // horizontal factor, meaningful while m_bScale is set
    bool m_bScale = false;
    std::filesystem::path m_srcDir;
    std::filesystem::path m_prjFilePath;
    std::filesystem::path m_galleryPath;   // G_Picture/G_Picture.xml
    std::filesystem::path m_fontLibPath;   // Font.hft, or the rescaled copy
    std::filesystem::path m_recipePath;    // Recipe/Rep0000.rcp
    std::filesystem::path m_addrMapPath;   // SourAddrToDestAddrInfo_UnBuild.xml
    std::filesystem::path m_userProtoPath; // UserProtoInfo.xml
    std::string m_groupPartName;           // name of the last top-level group part read in the project
    std::vector<_ScreenEntry> m_screens;   // the screens kept, in project file order
    std::set<std::string, std::less<>> m_geometryNames;
    std::vector<std::string> m_skippedScreenMsgs;
    pugi::xml_document m_prjDoc;
    CTextArena m_texts; // the attribute names and values of every source part
    ScriptsByScreen m_scripts;
    PartsByScreen m_parts;
    GroupsByScreen m_groups;

private:
    void InitGeometryNames();
    // Status -1, with the reason noted, when the font library or the picture index is lacking: refused (why
    // in `fontRefusal`, `galleryRefusal`) or missing.
    void JudgeFontAndBmp(const std::string& fontRefusal, const std::string& galleryRefusal);
    // The file a project names below the source folder: the existing one (any case, CP936 names) or, when
    // there is none, the plain join (Missing); or the refusal of a name that leads out of the folder.
    CProjectFolder::Lookup ProjectFile(std::string_view relativeName);
    // The path of a file of a section of the project (ProjectFile), empty when it was refused: then
    // `refusal`, when given, says why, and otherwise the section's loss is noted for the report (it leads out
    // of the project, or its link cannot be followed).
    std::filesystem::path SectionFile(std::string_view relativeName, std::string* refusal = nullptr);
    // LoadPrjFile() with the project file parsed, or why it did not load (`loadFailure`).
    int ReadPrjFile(const std::filesystem::path& prjFile, pugi::xml_document parsed,
                    const std::string& loadFailure);
    // LoadHscFile() with the caller's read buffer, which loading a project reuses for every screen file;
    // `readError`, when given, receives the read's error (cleared when the file was read).
    int LoadScreenFile(const std::filesystem::path& file, PartList& parts, _ScriptInfo& script,
                       GroupList& groups, std::string& buffer, std::error_code* readError = nullptr);
    // ReadPartInfo() once the part's type and name are known not to be empty.
    void ReadPart(pugi::xml_node partNode, std::string_view type, std::string_view name, PartList& parts);
    void ReadPartNodes(pugi::xml_node partNode, _mavoPartInfo& part);
    // The nodes of a part by the shape remembered for its type, when the part has that shape (true); else
    // nothing (false).
    bool ReadPartByShape(pugi::xml_node partNode, const CPartShapes::Shape& shape, _mavoPartInfo& part);
    // The nodes of a part, sorted here; remembers their shape in `shape`, or empties it.
    void ReadPartSorting(pugi::xml_node partNode, _mavoPartInfo& part, CPartShapes::Shape& shape);
    // The attributes of one node in name order. When `shape` is given, also their names in file order and
    // their order; false when they cannot be remembered.
    bool ReadAttributes(pugi::xml_node node, bool rescale, CPartShapes::Node* shape,
                        MavoAttrMap::container_type& attrs);
    std::string NodeKey(std::string_view nodeName);
    // True when `text` is the name `literal`, whose words are `name`.
    bool IsName(const char* text, const CPartShapes::Name& name, std::string_view literal) const;
    // An element named PartInfo.
    bool IsPartNode(pugi::xml_node node) const;
    // The part's PartType and PartName ("" when missing).
    std::pair<std::string_view, std::string_view> PartIdentity(pugi::xml_node partNode) const;
    void NoteRefusedScreen(int screenNo, std::string_view screenFile);
    // Keeps why the load failed: the file and the reason.
    void NoteLoadFailure(const std::filesystem::path& file, std::string_view reason);

    std::string m_loadFailure;
    std::optional<CTempDir> m_tempDir;   // holds the rescaled font library while the reader lives
    bool m_fontLibOwnCopy = false;       // m_fontLibPath is the rescaled copy in m_tempDir
    std::error_code m_fontLibScaleError; // why the source library could not be read for rescaling
    struct AttrRef {
        std::uint64_t prefix; // the name's first bytes, for sorting
        const char* name;
        const char* value;
        std::size_t length;  // of the name
        std::uint32_t index; // in file order
    };
    std::vector<AttrRef> m_attrScratch; // reused while the attributes of a node are sorted
    std::array<const char*, CPartShapes::kMaxPartAttributes>
        m_shapeValues{};                       // of the part matched to a shape
    MavoNodeMap::container_type m_nodeScratch; // reused while the nodes of a part are read
    CAttrNameTable m_attrNames;                // the attribute names already in m_texts
    CPartShapes m_partShapes;                  // the nodes and attribute names of the kinds of parts met
    textwords::ReadableRange m_screenText;     // the screen file being read, parsed in place
    CProjectFolder m_folder;                   // where the project's files are looked up
};
