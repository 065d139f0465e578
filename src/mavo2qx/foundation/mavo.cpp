// The source project reader: paths, presence checks and the project file with its screen list.
#include "foundation/mavo.h"

#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/xmlload.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Screens numbered 1000 to 1013 are the system's own (keyboards and the like), except 1002; 5000 to 5999
// are windows. Neither becomes a screen of the target.
bool IsSystemScreen(int no) {
    return no >= 1000 && no <= 1013 && no != 1002;
}
bool IsWindowScreen(int no) {
    return no >= 5000 && no <= 5999;
}

} // namespace

CMavo::CMavo(const fs::path& sourceFolder) : m_folder(sourceFolder) {
    InitGeometryNames();
    m_srcDir = sourceFolder;
    m_galleryPath = ProjectFile("G_Picture/G_Picture.xml").value_or(fs::path());
    m_fontLibPath = ProjectFile("Font.hft").value_or(fs::path());
    m_recipePath = ProjectFile("Recipe/Rep0000.rcp").value_or(fs::path());
    m_addrMapPath = ProjectFile("SourAddrToDestAddrInfo_UnBuild.xml").value_or(fs::path());
    m_userProtoPath = ProjectFile("UserProtoInfo.xml").value_or(fs::path());
    JudgeFontAndBmp();
}

CMavo::~CMavo() = default;

void CMavo::InitGeometryNames() {
    m_geometryNames = {"Area", "StartPt", "PtArray", "Point", "EndPt",
                       "Rx",   "Ry",      "Center",  "Width", "Height"};
}

void CMavo::JudgeFontAndBmp() {
    if (!IsPathExist(m_fontLibPath)) {
        MAVO_LOG_ERROR("Mavo字体文件不存在");
        NoteLoadFailure("Font.hft", LangText("STR_1095"));
        m_nStatus = -1;
    } else if (!IsPathExist(m_galleryPath)) {
        MAVO_LOG_ERROR("Mavo图库文件不存在");
        NoteLoadFailure("G_Picture/G_Picture.xml", LangText("STR_1095"));
        m_nStatus = -1;
    } else {
        m_nStatus = 0;
    }
}

std::optional<fs::path> CMavo::ProjectFile(std::string_view relativeName) {
    CProjectFolder::Lookup found = m_folder.Find(relativeName);
    if (found.status == CProjectFolder::Status::Outside) {
        return std::nullopt;
    }
    // Missing: the plain name, so that the callers' "does not exist" and "does not load" paths report it;
    // a folder that could not be listed is logged, as it may hide the file.
    if (found.unlisted)
        MAVO_LOG_ERROR("工程文件夹无法列出, 文件未找到: " << found.path.string() << ": "
                                                          << found.unlisted.message());
    return std::move(found.path);
}

void CMavo::NoteLoadFailure(const fs::path& file, std::string_view reason) {
    // A message for the user: the path may hold names in CP936 bytes.
    m_loadFailure = MixedToUtf8(file.string()) + ": " + std::string(reason);
}

void CMavo::NoteRefusedScreen(int screenNo, std::string_view screenFile) {
    MAVO_LOG_ERROR("画面文件名不在工程文件夹内，已跳过: " << screenNo << " " << screenFile);
    m_skippedScreenMsgs.push_back(FormatLangText("STR_1091", screenNo, std::string(screenFile)));
}

int CMavo::LoadPrjFile(const fs::path& prjFile) {
    pugi::xml_document parsed;
    std::string reason;
    // A reader that refuses to load does not read the file.
    if (m_nStatus != -1 && m_nLoaded == 0 && IsPathExist(m_fontLibPath)) {
        reason = LoadXmlOrReason(parsed, prjFile);
    }
    return ReadPrjFile(prjFile, std::move(parsed), reason);
}

int CMavo::LoadPrjFile(const fs::path& prjFile, pugi::xml_document parsed) {
    return ReadPrjFile(prjFile, std::move(parsed), {});
}

int CMavo::ReadPrjFile(const fs::path& prjFile, pugi::xml_document parsed, const std::string& loadFailure) {
    if (m_nStatus == -1 || m_nLoaded != 0) {
        return -1;
    }
    const std::string noteTemplate = LangText("STR_1058");
    if (!IsPathExist(m_fontLibPath)) {
        NoteLoadFailure(m_fontLibPath, LangText("STR_1095"));
        return -1;
    }
    if (!loadFailure.empty()) {
        NoteLoadFailure(prjFile, loadFailure);
        MAVO_LOG_ERROR("加载Mavo工程文件失败: " << m_loadFailure);
        return -2;
    }
    m_prjDoc = std::move(parsed);
    m_nLoaded = 1;
    m_prjFilePath = prjFile;

    // "/project/ScreenSet/ScreenInfo", walked directly: every ScreenInfo of every ScreenSet in document
    // order.
    std::vector<pugi::xml_node> screenInfos;
    for (pugi::xml_node set : m_prjDoc.child("project").children("ScreenSet")) {
        for (pugi::xml_node info : set.children("ScreenInfo")) {
            screenInfos.push_back(info);
        }
    }
    if (screenInfos.empty()) {
        MAVO_LOG_ERROR("Mavo工程文件中缺少画面文件节点");
        NoteLoadFailure(prjFile, LangText("STR_1093"));
        return -3;
    }

    std::string screenBytes; // one read buffer for every screen file
    // The tables that speed up reading the screens are not needed afterwards.
    struct ForgetTables {
        CMavo& reader;
        ~ForgetTables() {
            reader.m_attrNames.Clear();
            reader.m_partShapes.Clear();
        }
    } forgetTables{*this};
    for (pugi::xml_node info : screenInfos) {
        const int no = TextToInt(info.attribute("ScrnNo").value());
        const std::string file = info.attribute("ScrnFile").value();
        const std::string name = info.attribute("ScrnName").value();

        if (IsSystemScreen(no)) {
            if (file != std::to_string(no) + ".hsc") {
                m_skippedScreenMsgs.push_back(FormatWString(noteTemplate, no));
            }
            continue;
        }
        if (IsWindowScreen(no) || file.empty()) {
            continue;
        }
        if (m_parts.find(file) != m_parts.end()) {
            // A later screen on an already read file: listed, without a file of its own, under its own
            // name (the report names the screen by it).
            m_screens.push_back({no, std::string(), name});
            continue;
        }
        if (no == 1002 && !file.starts_with("1002")) {
            continue;
        }
        if (!IsSafeRelativeName(file)) {
            NoteRefusedScreen(no, file);
            continue;
        }
        const std::optional<fs::path> path = ProjectFile("screens/" + NormalizeSeparators(file));
        if (!path) {
            NoteRefusedScreen(no, file);
            continue;
        }

        m_screens.push_back({no, file, name});
        PartList parts;
        _ScriptInfo script;
        GroupList groups;
        if (LoadScreenFile(*path, parts, script, groups, screenBytes) != 0) {
            if (no == 1002) {
                continue;
            }
            MAVO_LOG_ERROR("画面文件不存在: " << path->string());
            return -5;
        }
        m_parts.emplace(file, std::move(parts));
        if (script.ScriptFlag == 1) {
            m_scripts.emplace(file, std::move(script));
        }
        if (!groups.empty()) {
            m_groups.emplace(file, std::move(groups));
        }
    }
    m_loadFailure.clear(); // a screen 1002 that did not load is no failure
    return 0;
}
