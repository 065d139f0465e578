// The source project reader: paths, presence checks and the project file with its screen list.
#include "foundation/mavo.h"

#include "foundation/fileio.h"
#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/pathjoin.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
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
    std::string galleryRefusal;
    std::string fontRefusal;
    m_galleryPath = SectionFile("G_Picture/G_Picture.xml", &galleryRefusal);
    m_fontLibPath = SectionFile("Font.hft", &fontRefusal);
    m_recipePath = SectionFile("Recipe/Rep0000.rcp");
    m_addrMapPath = SectionFile("SourAddrToDestAddrInfo_UnBuild.xml");
    m_userProtoPath = SectionFile("UserProtoInfo.xml");
    JudgeFontAndBmp(fontRefusal, galleryRefusal);
}

CMavo::~CMavo() = default;

void CMavo::InitGeometryNames() {
    m_geometryNames = {"Area", "StartPt", "PtArray", "Point", "EndPt",
                       "Rx",   "Ry",      "Center",  "Width", "Height"};
}

void CMavo::JudgeFontAndBmp(const std::string& fontRefusal, const std::string& galleryRefusal) {
    // Why a file the reader cannot do without is not there: refused, or missing. One that is there but
    // cannot be read is a damaged file like any other, which its section names.
    const auto lacking = [](const fs::path& file, const std::string& refusal) {
        return !refusal.empty() ? refusal : IsAbsent(file) ? LangText("STR_2504") : std::string();
    };
    if (const std::string why = lacking(m_fontLibPath, fontRefusal); !why.empty()) {
        MAVO_LOG_ERROR("Mavo字体文件不存在");
        NoteLoadFailure("Font.hft", why);
        m_nStatus = -1;
    } else if (const std::string missing = lacking(m_galleryPath, galleryRefusal); !missing.empty()) {
        MAVO_LOG_ERROR("Mavo图库文件不存在");
        NoteLoadFailure("G_Picture/G_Picture.xml", missing);
        m_nStatus = -1;
    } else {
        m_nStatus = 0;
    }
}

CProjectFolder::Lookup CMavo::ProjectFile(std::string_view relativeName) {
    CProjectFolder::Lookup found = m_folder.Find(relativeName);
    // Missing: the plain name, so that the callers' "does not exist" and "does not load" paths report it;
    // a folder that could not be listed is logged, as it may hide the file.
    if (found.status == CProjectFolder::Status::Missing && found.error)
        MAVO_LOG_ERROR("工程文件夹无法列出, 文件未找到: " << found.path.string() << ": "
                                                          << found.error.message());
    return found;
}

fs::path CMavo::SectionFile(std::string_view relativeName, std::string* refusal) {
    CProjectFolder::Lookup found = ProjectFile(relativeName);
    std::string why;
    switch (found.status) {
    case CProjectFolder::Status::Found:
    case CProjectFolder::Status::Missing:
        return std::move(found.path);
    case CProjectFolder::Status::Outside:
        why = LangText("STR_2503");
        if (refusal == nullptr)
            m_skippedScreenMsgs.push_back(FormatLangText("STR_9433", std::string(relativeName)));
        break;
    case CProjectFolder::Status::Unfollowed:
        why = SystemReason(found.error);
        if (refusal == nullptr)
            m_skippedScreenMsgs.push_back(FormatLangText("STR_9434", std::string(relativeName), why));
        break;
    }
    if (refusal != nullptr)
        *refusal = std::move(why);
    return {};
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
    if (m_nStatus != -1 && m_nLoaded == 0 && !IsAbsent(m_fontLibPath)) {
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
    if (IsAbsent(m_fontLibPath)) {
        NoteLoadFailure(m_fontLibPath, LangText("STR_2504"));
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
        const CProjectFolder::Lookup found = ProjectFile("screens/" + NormalizeSeparators(file));
        if (found.status == CProjectFolder::Status::Outside) {
            NoteRefusedScreen(no, file);
            continue;
        }
        const fs::path& path = found.path;

        m_screens.push_back({no, file, name});
        PartList parts;
        _ScriptInfo script;
        GroupList groups;
        bool loaded = false;
        std::error_code readError;
        if (found.status == CProjectFolder::Status::Unfollowed) {
            // A link that could not be followed is not read: where it leads is not known.
            readError = found.error;
            NoteLoadFailure(path, SystemReason(found.error));
        } else {
            loaded = LoadScreenFile(path, parts, script, groups, screenBytes, &readError) == 0;
        }
        if (!loaded) {
            if (no == 1002) {
                // The common window may be missing; one that is there and does not load is a damaged file
                // of the source like any other, which the report names.
                if (!IsNotFound(readError))
                    m_skippedScreenMsgs.push_back(FormatLangText("STR_9432", m_loadFailure));
                continue;
            }
            MAVO_LOG_ERROR("画面文件不存在: " << path.string());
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
