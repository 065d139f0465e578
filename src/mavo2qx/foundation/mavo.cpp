// The source project reader: paths, presence checks and the project file with its screen list.
#include "foundation/mavo.h"

#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/xmlload.h"

#include <system_error>
#include <unordered_set>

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

// True when `file` (which exists and was found below `folder`) stays inside `canonicalFolder` once links are
// followed: a link in a hostile project must not lead the reader out of it. Only a path with a link below
// the folder needs the full resolution.
bool StaysInside(const fs::path& folder, const fs::path& canonicalFolder, const fs::path& file) {
    std::error_code ec;
    bool linked = false;
    fs::path current = folder;
    for (const fs::path& part : file.lexically_relative(folder)) {
        current /= part;
        if (fs::is_symlink(current, ec)) {
            linked = true;
            break;
        }
    }
    if (!linked) {
        return true;
    }
    const fs::path target = fs::canonical(file, ec);
    if (ec || canonicalFolder.empty()) {
        return false;
    }
    auto r = canonicalFolder.begin();
    auto t = target.begin();
    for (; r != canonicalFolder.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) {
            return false;
        }
    }
    return true;
}

// True when no folder from below `folder` down to `inner` (which lies below it) is a link.
bool LinkFreeBelow(const fs::path& folder, const fs::path& inner) {
    std::error_code ec;
    fs::path current = folder;
    for (const fs::path& part : inner.lexically_relative(folder)) {
        current /= part;
        if (part == "." || fs::symlink_status(current, ec).type() != fs::file_type::directory) {
            return false;
        }
    }
    return true;
}

// The names of the plain files in `folder`, links left out, from one reading of the folder (the kind of
// each entry comes with it).
std::unordered_set<std::string> PlainFilesIn(const fs::path& folder) {
    std::unordered_set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_symlink(typeError) && it->is_regular_file(typeError) && !typeError) {
            names.insert(it->path().filename().native());
        }
    }
    return names;
}

} // namespace

CMavo::CMavo(const fs::path& sourceFolder) {
    InitGeometryNames();
    m_srcDir = sourceFolder;
    std::error_code ec;
    m_canonicalSrcDir = fs::canonical(sourceFolder, ec);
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
        m_nStatus = -1;
    } else if (!IsPathExist(m_galleryPath)) {
        MAVO_LOG_ERROR("Mavo图库文件不存在");
        m_nStatus = -1;
    } else {
        m_nStatus = 0;
    }
}

std::optional<fs::path> CMavo::ProjectFile(std::string_view relativeName) {
    if (!IsSafeRelativeName(relativeName)) {
        return std::nullopt;
    }
    // The usual case, without a look at the disk: the exact name is a plain file of a folder already read,
    // in folders known to be no links.
    if (std::optional<fs::path> exact = JoinChecked(m_srcDir, relativeName)) {
        const auto folder = m_plainFolders.find(exact->parent_path());
        if (folder != m_plainFolders.end() && folder->second.contains(exact->filename().native())) {
            return exact;
        }
    }
    if (std::optional<fs::path> found = ResolveNoCase(m_srcDir, relativeName)) {
        if (!StaysInside(m_srcDir, m_canonicalSrcDir, *found)) {
            MAVO_LOG_ERROR("文件指向工程文件夹之外: " << found->string());
            return std::nullopt;
        }
        if (fs::path folder = found->parent_path();
            !m_plainFolders.contains(folder) && LinkFreeBelow(m_srcDir, folder)) {
            std::unordered_set<std::string> files = PlainFilesIn(folder);
            m_plainFolders.emplace(std::move(folder), std::move(files));
        }
        return found;
    }
    // Missing: the plain name, so that the callers' "does not exist" and "does not load" paths report it.
    return JoinChecked(m_srcDir, relativeName);
}

void CMavo::NoteRefusedScreen(int screenNo, std::string_view screenFile) {
    MAVO_LOG_ERROR("画面文件名不在工程文件夹内，已跳过: " << screenNo << " " << screenFile);
    m_skippedScreenMsgs.push_back(FormatLangText("STR_1091", screenNo, std::string(screenFile)));
}

int CMavo::LoadPrjFile(const fs::path& prjFile) {
    if (m_nStatus == -1 || m_nLoaded != 0) {
        return -1;
    }
    const std::string noteTemplate = LangText("STR_1058");
    if (!IsPathExist(m_fontLibPath)) {
        return -1;
    }
    if (LoadXmlAnyEncoding(m_prjDoc, prjFile).status != pugi::status_ok) {
        MAVO_LOG_ERROR("加载Mavo工程文件失败");
        return -2;
    }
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
            // A later screen on an already read file: listed, without a file of its own.
            m_screens.push_back({no, std::string(), std::string()});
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
    return 0;
}
