// Conversion of the picture library. Every source picture, whatever its format, becomes a scrambled PNG
// "Bmp<n>_<state>.dat" of the target library with the number n = source number + 100, above the template's
// built-in pictures; G_Picture.xml lists it. Part pictures rendered later are numbered after the highest.
#include "driver/converprj.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/projectfolder.h"
#include "foundation/readlimits.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"
#include "parts/gallerypictures.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The target numbers pictures with 32-bit integers and counts rendered pictures on from the highest; a
// source number beyond this cannot be carried over without overflowing them.
constexpr std::int64_t kMaxSourcePictureNumber = INT_MAX / 2;
constexpr int kNumberOffset = 100;
constexpr int kBuiltInPictures = 14;

struct SourcePicture {
    int Id = 0;
    int StatusCount = 0;
    bool Transparent = false;
    std::uint32_t TransColor = 0;
    std::string FileName;
    std::map<int, std::string> States; // state number to file name
};

// An error of the picture library, below its section's item.
void AddGalleryError(const std::string& caption) {
    AddReportError(kReportLevel2, kReportLevel3, -1, std::nullopt, "G_bmplib", caption);
}

// The BmpIndex among the attributes of a node, which are sorted by name; nullptr when there is none. Every
// node of every part is looked at: the names are told apart by their first letter before any is compared
// whole.
const AttrText* BmpIndexOf(const MavoAttrMap& attrs) {
    constexpr const char* kName = "BmpIndex";
    auto begin = attrs.begin();
    auto end = attrs.end();
    while (begin != end) {
        const auto middle = begin + (end - begin) / 2;
        const char* name = middle->first.c_str();
        const int order =
            name[0] != kName[0] ? static_cast<unsigned char>(name[0]) - kName[0] : std::strcmp(name, kName);
        if (order == 0)
            return &middle->second;
        if (order < 0)
            begin = middle + 1;
        else
            end = middle;
    }
    return nullptr;
}

void SetAttr(pugi::xml_node node, const char* name, long long value) {
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr)
        attr = node.append_attribute(name);
    attr = value;
}

} // namespace

int CConverPrj::ConverBmp(std::string srcGalleryFile) {
    HighestPictureId = kNumberOffset;
    CountConvertedItem();
    PictureSizeMap.clear();

    // The section's item comes first: what goes wrong with the indexes is reported below it.
    AddReportInfo(kReportLevel1, kReportLevel2, -1, "G_bmplib", LangText("STR_2500"));
    pugi::xml_document source;
    if (const std::string reason = LoadXmlOrReason(source, srcGalleryFile); !reason.empty()) {
        MAVO_LOG_ERROR("加载图片文件失败: " << srcGalleryFile << ": " << reason);
        AddGalleryError(FormatLangText("STR_2508", srcGalleryFile, reason));
        return -1;
    }
    const pugi::xml_node library = source.select_node("/G_Picture/G_bmplib").node();
    if (!library) {
        MAVO_LOG_ERROR("图库文件内容错误: " << srcGalleryFile);
        AddGalleryError(FormatLangText("STR_2508", srcGalleryFile, LangText("STR_2509")));
        return -2;
    }
    // The totals are counts of pictures: a value no library can hold (a hostile or damaged index) would
    // carry past the target's integer range once the target's own pictures are added.
    const auto inRange = [](const pugi::xml_attribute total) {
        const long long value = total.as_llong(0);
        return value >= 0 && value <= kMaxSourcePictureNumber;
    };
    const pugi::xml_attribute curAttr = library.attribute("CurBmpTotal");
    const pugi::xml_attribute allAttr = library.attribute("AllBmpTotal");
    long long curTotal = curAttr.as_llong(0);
    long long allTotal = allAttr.as_llong(0);

    std::vector<SourcePicture> pictures;
    for (const pugi::xml_node bmp : library.children("G_bmp")) {
        SourcePicture picture;
        picture.Id = bmp.attribute("nId").as_int(0);
        picture.StatusCount = bmp.attribute("nTotalStatus").as_int(0);
        picture.Transparent = bmp.attribute("bTransparent").as_bool(false);
        picture.TransColor = bmp.attribute("cTransColor").as_uint(0);
        picture.FileName = bmp.attribute("szFilename").as_string();
        PictureSizeMap[picture.Id] = {bmp.attribute("nWidth").as_int(0), bmp.attribute("nHeigth").as_int(0)};
        if (picture.StatusCount > 1) {
            for (const pugi::xml_node state : bmp.children()) {
                if (state.type() != pugi::node_element)
                    continue;
                const std::string file = state.attribute("szFilename").as_string();
                if (!file.empty())
                    picture.States.emplace(state.attribute("dwMID").as_int(0), file);
            }
            if (picture.States.empty()) {
                curTotal -= curTotal > 0 ? 1 : 0;
                allTotal -= allTotal > 0 ? 1 : 0;
                continue;
            }
        }
        if (picture.Id > kMaxSourcePictureNumber) {
            MAVO_LOG_ERROR("图片编号 " << picture.Id << " 超出范围, 未转换: " << picture.FileName);
            continue;
        }
        pictures.push_back(std::move(picture));
    }
    const auto replaceTotal = [&srcGalleryFile](const pugi::xml_attribute total, long long& value,
                                                long long by) {
        MAVO_LOG_ERROR("图库总数 " << total.name() << "=" << total.value()
                                   << " 超出范围: " << srcGalleryFile);
        AddReportAlarm(kReportLevel2, kReportLevel3, -1, "G_bmplib",
                       FormatLangText("STR_2537", srcGalleryFile, std::string(total.name()),
                                      std::string(total.value()), by));
        value = by;
    };
    // In their place: the number of pictures the index lists.
    if (!inRange(curAttr))
        replaceTotal(curAttr, curTotal, static_cast<long long>(pictures.size()));
    if (!inRange(allAttr))
        replaceTotal(allAttr, allTotal, curTotal);

    const fs::path targetIndex = fs::path(TargetDir) / "G_Picture" / "G_Picture.xml";
    pugi::xml_document target;
    const std::string targetReason = LoadQxProjectFile(target, targetIndex);
    pugi::xml_node targetLibrary =
        targetReason.empty() ? target.first_child().child("G_bmplib") : pugi::xml_node();
    if (!targetLibrary) {
        MAVO_LOG_ERROR("QX图库文件G_Picture.xml加载失败: " << targetIndex.string());
        AddGalleryError(FormatLangText("STR_2508", TargetFileName(targetIndex),
                                       targetReason.empty() ? LangText("STR_2509") : targetReason));
        return -1;
    }
    SetAttr(targetLibrary, "CurBmpTotal", curTotal + kBuiltInPictures);

    const fs::path targetLibraryDir = fs::path(TargetDir) / "G_Picture" / "G_bmplib";
    // Without the folder none of the pictures can be written: a failed write of the new project.
    if (const std::error_code made = MakeFolderForWrites(targetLibraryDir)) {
        MAVO_LOG_ERROR("QX图库文件夹创建失败: " << targetLibraryDir.string() << ": " << made.message());
        AddGalleryError(FormatLangText("STR_9414", TargetFileName(targetLibraryDir), SystemReason(made)));
        return -4;
    }
    // A conversion looks up the project's files through the reader's lookup; a library converted on its
    // own has one of its own.
    std::optional<CProjectFolder> ownFolder;
    CGalleryPictures files(m_sourceFolder != nullptr ? *m_sourceFolder : ownFolder.emplace(SourceDir),
                           targetLibraryDir);
    for (const SourcePicture& picture : pictures) {
        if (picture.StatusCount == 1)
            files.Plan(picture.FileName, picture.Transparent, picture.TransColor);
        else
            for (const auto& [state, stateFile] : picture.States)
                files.Plan(stateFile, picture.Transparent, picture.TransColor);
    }
    int largest = 0;
    for (const SourcePicture& picture : pictures) {
        const int number = picture.Id + kNumberOffset;
        largest = std::max(largest, number);
        pugi::xml_node bmp = targetLibrary.append_child("G_bmp");
        if (picture.StatusCount == 1) {
            const std::string file = FormatWString("Bmp%d_0.dat", number);
            bmp.append_attribute("szFilename") = file.c_str();
            bmp.append_attribute("nId") = number;
            bmp.append_attribute("nTotalStatus") = 1;
            HandleBmpFile(files, picture.FileName, file, picture.Transparent, picture.TransColor);
            continue;
        }
        bmp.append_attribute("szFilename") = FormatWString("Bmp%d", number).c_str();
        bmp.append_attribute("nId") = number;
        bmp.append_attribute("nTotalStatus") = picture.StatusCount;
        for (const auto& [state, stateFile] : picture.States) {
            const std::string file = FormatWString("Bmp%d_%d.dat", number, state);
            pugi::xml_node status = bmp.append_child("MulStatus");
            status.append_attribute("szFilename") = file.c_str();
            status.append_attribute("dwMID") = state;
            HandleBmpFile(files, stateFile, file, picture.Transparent, picture.TransColor);
        }
    }
    // Rendered part pictures are numbered after the highest number written, so none is handed out twice
    // even when the source lists its pictures out of order.
    if (!pictures.empty())
        HighestPictureId = std::max(HighestPictureId, largest);
    SetAttr(targetLibrary, "AllBmpTotal",
            allTotal + kNumberOffset >= largest ? allTotal + kNumberOffset : largest);

    pugi::xml_node declaration = target.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    if (const std::error_code error = SaveXmlFile(target, targetIndex, "\t", pugi::format_default)) {
        MAVO_LOG_ERROR("QX图库文件G_Picture.xml保存失败: " << targetIndex.string() << ": "
                                                           << error.message());
        AddGalleryError(FormatLangText("STR_2510", TargetFileName(targetIndex), SystemReason(error)));
        return -3;
    }
    return 0;
}

void CConverPrj::ReserveReferencedPictures(const CMavo& mavo) {
    std::int64_t highest = 0;
    auto consider = [&](std::string_view text) {
        const std::int64_t number = TextToInt(text);
        if (number <= kMaxSourcePictureNumber)
            highest = std::max(highest, number);
    };
    auto considerParts = [&](const PartList& parts) {
        for (const _mavoPartInfo& part : parts)
            for (const auto& [node, attrs] : part.Nodes)
                if (const AttrText* bmp = BmpIndexOf(attrs))
                    consider(bmp->view());
    };
    for (const auto& [file, parts] : mavo.m_parts)
        considerParts(parts);
    for (const auto& [file, groups] : mavo.m_groups)
        for (const PartList& group : groups)
            considerParts(group);
    for (const pugi::xpath_node& screen :
         mavo.m_prjDoc.select_nodes("/project/ScreenSet/ScreenInfo/@BmpIndex"))
        consider(screen.attribute().value());
    if (highest > 0)
        HighestPictureId =
            static_cast<std::int32_t>(std::max<std::int64_t>(HighestPictureId, highest + kNumberOffset));
}

int CConverPrj::HandleBmpFile(CGalleryPictures& pictures, std::string srcFile, std::string dstFile,
                              bool transparent, uint32_t transColor) {
    const std::string reason = pictures.Write(srcFile, dstFile, transparent, transColor);
    if (reason.empty())
        return 0;
    // The picture comes from the user's project: say which one the new project lacks, and why.
    AddReportAlarm(kReportLevel2, kReportLevel3, -1, "G_bmplib", FormatLangText("STR_2501", srcFile, reason));
    return -1;
}
