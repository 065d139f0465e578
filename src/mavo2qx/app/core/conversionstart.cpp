#include "app/core/conversionstart.h"

#include "driver/converprj.h"
#include "foundation/fileutil.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <climits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The target model of a source model that the panel model map does not know.
void ChooseUnknownModel(_HmiPrepInfo& info) {
    const std::string& model = info.SrcModel;
    if (Contains(model, "MAVO ")) {
        info.DstModel = info.SrcModelIndex < 30 ? "QX4090" : "QX4090i";
        info.DstModelIndex = info.SrcModelIndex < 30 ? 40 : 70;
    } else if (Contains(model, "RB07")) {
        info.DstModel = "55Q-N";
        info.DstModelIndex = 40;
    } else if (Contains(model, "TU40")) {
        const bool small = info.SrcModelIndex == 11 || info.SrcModelIndex == 14;
        info.DstModel = small ? "TU40-205M-J3" : "TU40-085M-J6";
        info.DstModelIndex = small ? 21 : 40;
    } else {
        // Also a model named like a target model: it has no target of its own, and keeping whatever an
        // earlier preparation chose (or nothing at all) would make the project for a panel chosen by chance.
        info.DstModel = "4090";
        info.DstModelIndex = 40;
    }
}

} // namespace

PrepareResult PrepareHmiInfo(CConverPrj& converter, const fs::path& srcPrjFile, _HmiPrepInfo& info) {
    pugi::xml_document doc;
    return PrepareHmiInfo(converter, srcPrjFile, info, doc);
}

PrepareResult PrepareHmiInfo(CConverPrj& converter, const fs::path& srcPrjFile, _HmiPrepInfo& info,
                             pugi::xml_document& doc) {
    doc.reset();
    if (LoadXmlAnyEncoding(doc, srcPrjFile).status != pugi::status_ok) {
        info.NonFamily = false;
        info.Resize = false;
        info.ModelFound = false;
        return PrepareResult::SourceUnreadable;
    }
    return PrepareHmiInfo(converter, doc, info);
}

PrepareResult PrepareHmiInfo(CConverPrj& converter, const pugi::xml_node& srcPrjDoc, _HmiPrepInfo& info) {
    info.NonFamily = false;
    info.Resize = false;
    info.ModelFound = false;
    if (converter.InitAddrLibTag(srcPrjDoc) != 0)
        return PrepareResult::TablesMissing;
    const pugi::xml_node hmiSet = srcPrjDoc.select_node("/project/HmiSet").node();
    if (!hmiSet)
        return PrepareResult::SourceUnreadable;

    info.SrcWidth = hmiSet.attribute("Width").as_int(0);
    info.SrcHeight = hmiSet.attribute("Height").as_int(0);
    info.SrcModel = hmiSet.attribute("Type").value();
    info.SrcModelIndex = hmiSet.attribute("HmiTypeIndex").as_int(0);
    info.Portrait = info.SrcHeight > info.SrcWidth;

    _ConHmiTypeInfo row;
    if (converter.GetConHmiType(info.SrcModel, row)) {
        info.ModelFound = true;
        info.DstModelIndex = row.HmiIndex;
        info.DstModel = row.QX;
        info.DstWidth = row.Width;
        info.DstHeight = row.Height;
    } else {
        info.NonFamily = !Contains(info.SrcModel, "MAVO ");
        ChooseUnknownModel(info);
        info.DstWidth = 800;
        info.DstHeight = 480;
    }
    info.Resize = info.DstWidth != info.SrcWidth || info.DstHeight != info.SrcHeight;
    return PrepareResult::Ok;
}

std::string DataFolderRefusal(CConverPrj& converter) {
    if (std::string refusal = LanguageLoadRefusal(); !refusal.empty())
        return refusal;
    if (const std::string failure = converter.TableLoadFailure(); !failure.empty())
        return FormatLangText("STR_9605", failure);
    if (converter.TablesStatus == -1)
        return LangText("STR_1047");
    // A project whose report cannot be shown is no finished conversion.
    const fs::path reportPage = fs::path("HMI_Report") / "index.html";
    std::error_code ec;
    switch (fs::status(converter.DataDir() / reportPage, ec).type()) {
    case fs::file_type::regular:
        break;
    case fs::file_type::not_found:
        return FormatLangText("STR_9621", converter.DataDir().string(), reportPage.string());
    case fs::file_type::none:
        // It could not be looked at: no missing page.
        return FormatLangText("STR_9436",
                              (converter.DataDir() / reportPage).string() + ": " + SystemReason(ec));
    default:
        return FormatLangText("STR_9622", converter.DataDir().string(), reportPage.string());
    }
    // Read here for the conversion that follows, which takes its drawing names from this reading.
    if (const std::string reason = converter.LoadGalleryNames(); !reason.empty())
        return FormatLangText("STR_9605", (converter.DataDir() / "ZEKPath.xml").string() + ": " + reason);
    return {};
}

std::string SourceFileRefusal(const fs::path& srcPrjFile) {
    std::error_code ec;
    const fs::file_status status = fs::status(srcPrjFile, ec);
    // One that cannot be looked at (an I/O error, no permission on the way) is no missing file: its read says
    // why it cannot be converted.
    if (status.type() == fs::file_type::regular || status.type() == fs::file_type::none)
        return std::string();
    return LangText(status.type() == fs::file_type::not_found ? "STR_1048" : "STR_1096");
}

bool LiesWithinFolder(const fs::path& path, const fs::path& folder) {
    struct stat target {};
    if (::stat(folder.c_str(), &target) != 0)
        return false;
    std::error_code ec;
    // The walk goes up the real folders: every link on the way is resolved first.
    fs::path walk = fs::canonical(path, ec);
    if (ec)
        return false;
    for (;;) {
        struct stat info {};
        if (::stat(walk.c_str(), &info) == 0 && info.st_dev == target.st_dev && info.st_ino == target.st_ino)
            return true;
        if (!walk.has_relative_path())
            return false;
        walk = walk.parent_path();
    }
}

int LoadBrandEdition(const fs::path& dataDir) {
    pugi::xml_document doc;
    if (!LoadXmlFile(doc, dataDir / "SoftWareName.xml"))
        return 0;
    const unsigned edition = doc.document_element().attribute("HmiType").as_uint(0);
    return edition > 2 ? 0 : static_cast<int>(edition);
}

std::string_view EditionTag(int edition) {
    static constexpr std::string_view kEditionTags[] = {"_QX_", "_TU40_", "_RZ_"};
    return kEditionTags[edition >= 0 && edition <= 2 ? edition : 0];
}

std::string NewProjectBaseName(const fs::path& srcPrjFile, const fs::path& parent, int edition) {
    // A folder named in CP936 bytes (made on Chinese Windows) gives a new folder named in UTF-8: the paths
    // the program prints, reports and records name it as it is on the disk.
    std::string project = MixedToUtf8(GetFullPath(srcPrjFile).parent_path().filename().string());
    const fs::path parentDir = TrimPathSeparator(parent.string());
    if (parentDir.string() == project)
        project = "HMIProject";
    const std::string_view tag = EditionTag(edition);
    long nameMax = ::pathconf(parentDir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    // The hidden folder's name is the longest one made from the base; the numbers of the final names
    // (up to ten digits) take less than its ending.
    const std::size_t overhead = tag.size() + kNewProjectWorkOverhead;
    const auto limit = static_cast<std::size_t>(nameMax);
    const std::size_t room = limit > overhead ? limit - overhead : 0;
    if (project.size() > room) {
        std::size_t cut = room;
        // Back to the start of a UTF-8 character.
        while (cut > 0 && (static_cast<unsigned char>(project[cut]) & 0xC0) == 0x80)
            --cut;
        project.resize(cut);
    }
    return project + std::string(tag);
}

std::optional<CNewProjectFolder> CreateNewProjectFolder(const fs::path& srcPrjFile, const fs::path& parent,
                                                        int edition, std::error_code& ec) {
    const fs::path parentDir = TrimPathSeparator(parent.string());
    if (parentDir.empty() || !fs::is_directory(parentDir, ec)) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    std::optional<CNewProjectFolder> folder =
        CNewProjectFolder::Create(parentDir, NewProjectBaseName(srcPrjFile, parentDir, edition), ec);
    if (!folder)
        MAVO_LOG_ERROR("创建" << parentDir.string() << "中的新工程文件夹失败: " << ec.message());
    return folder;
}

fs::path TemplateDir(const fs::path& dataDir, int languageId, bool portrait, int width, int height) {
    return dataDir / "Template" / (languageId == 0 ? "CH" : "EN") / (portrait ? "Rotate" : "Nomal") /
           (std::to_string(width) + "_" + std::to_string(height));
}

bool CopyTemplate(const fs::path& dataDir, int languageId, const _HmiPrepInfo& info,
                  const fs::path& targetDir) {
    std::error_code ec;
    return CopyTemplate(dataDir, languageId, info, targetDir, ec);
}

bool CopyTemplate(const fs::path& dataDir, int languageId, const _HmiPrepInfo& info,
                  const fs::path& targetDir, std::error_code& ec, fs::path* failedEntry) {
    const fs::path templateDir =
        TemplateDir(dataDir, languageId, info.Portrait, info.DstWidth, info.DstHeight);
    if (!CopyFolder(templateDir, targetDir, true, ec, failedEntry)) {
        MAVO_LOG_ERROR("拷贝" << templateDir.string() << "失败: " << ec.message());
        return false;
    }
    const fs::path viewer = dataDir / "HMI_Report";
    if (!CopyFolder(viewer, targetDir / "ReportFile", true, ec, failedEntry)) {
        MAVO_LOG_ERROR("拷贝" << viewer.string() << "失败: " << ec.message());
        return false;
    }
    return true;
}
