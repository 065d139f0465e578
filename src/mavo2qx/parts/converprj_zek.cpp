// Part pictures rendered from drawings. While the screens are converted, every part whose type shows a
// drawing queues one use per distinct look (size, turning, colours, states) under the drawing's path and
// gets the picture number of that use; after the screens, each queued drawing is opened once in the drawing
// library and every state of every use is drawn into a scrambled PNG of the target picture library, which
// then lists the pictures.
#include "driver/converprj.h"
#include "driver/sectionreport.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/qxproject.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"
#include "parts/imaging/picture.h"
#include "parts/imaging/picture_scrambler.h"
#include "parts/imaging/png_writer.h"
#include "parts/partvalue.h"
#include "parts/zekengineapi.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace mavo2qx::imaging;

namespace {

constexpr std::uint32_t kNoFill = 0xFFFFFF;
constexpr int kGroupKey = 1;
constexpr int kGroupDisplay = 2;
constexpr int kGroupFunction = 3;
constexpr int kGroupLamp = 4;
constexpr int kGroupGallery = 5;

// A colour attribute: a hexadecimal number as "%x" reads it (blanks, an optional sign and "0x" first);
// 0 when the text holds none.
std::uint32_t HexToColor(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] | 0x20) == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint32_t value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = text[i];
        const std::uint32_t digit = c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                             : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        value = value << 4 | digit; // the low 32 bits of a longer number
    }
    return negative ? 0u - value : value;
}

const AttrText* GeneralAttr(const MavoNodeMap& nodes, std::string_view attr) {
    return FindAttr(nodes, "General", attr);
}

bool SameLook(const _PartZekInfo& a, const _PartZekInfo& b) {
    if (a.FillColor == b.FillColor && a.FillColor != kNoFill)
        return true;
    if (a.StatusCount != b.StatusCount || a.QuarterTurns != b.QuarterTurns || a.FrameColor != b.FrameColor ||
        a.Width != b.Width || a.Height != b.Height || a.States.size() != b.States.size())
        return false;
    for (std::size_t i = 0; i < a.States.size(); ++i)
        if (a.States[i].Pattern != b.States[i].Pattern || a.States[i].FrnColor != b.States[i].FrnColor ||
            a.States[i].BgColor != b.States[i].BgColor)
            return false;
    return true;
}

// A picture of this size can be drawn and held.
bool DrawableSize(int width, int height) {
    std::string error;
    return width >= 1 && height >= 1 &&
           PictureSizeAllowed(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), error);
}

// Closes the drawing and frees the engine when rendering one drawing ends, however it ends.
class EngineGuard {
public:
    EngineGuard(CZekEngineApi& api, CZekEngineApi::Handle engine) : m_api(api), m_engine(engine) {}
    ~EngineGuard() {
        m_api.ZEKCloseFile(m_engine);
        m_api.DestroyZEKEngine(m_engine);
    }
    EngineGuard(const EngineGuard&) = delete;
    EngineGuard& operator=(const EngineGuard&) = delete;

private:
    CZekEngineApi& m_api;
    CZekEngineApi::Handle m_engine;
};

} // namespace

int CConverPrj::ConverPartPicture(int group, MavoNodeMap& srcNodes, _PartZekInfo& zek) {
    const std::int32_t candidate = HighestPictureId < INT_MAX ? HighestPictureId + 1 : INT_MAX;
    if (const AttrText* bmpIndex = GeneralAttr(srcNodes, "BmpIndex")) {
        const int index = TextToInt(*bmpIndex);
        if (index != 0 && index != -1)
            return -3;
    }
    if (group == kGroupGallery)
        return -3;
    // A part without its General node has nothing to draw.
    if (FindNode(srcNodes, "General") == nullptr)
        return -1;

    const AttrText* area = GeneralAttr(srcNodes, "Area");
    if (area == nullptr || area->view().empty())
        return -1;
    int box[4] = {0, 0, 0, 0};
    ScanInts(*area, box);
    zek.Width = ClampToInt(std::int64_t{box[2]} - box[0]);
    zek.Height = ClampToInt(std::int64_t{box[3]} - box[1]);

    std::string drawing;
    const AttrText* figure = GeneralAttr(srcNodes, "FigureFile");
    if (figure == nullptr || figure->view().empty()) {
        if (group != kGroupDisplay)
            return -1;
        DrawAttrFlag = true;
    } else {
        std::string name = figure->str();
        GalleryNames().Apply(name);
        const fs::path folder = DataDir() / "zek" / (group == kGroupDisplay ? "Display" : "Switch");
        // The name comes from the source project: it must stay inside the drawing folder. Projects made
        // on Windows may spell it in another case than the shipped file; each drawing folder is read once
        // per conversion, however many parts name their drawings so.
        const std::optional<fs::path> joined = JoinChecked(folder, name);
        if (!joined) {
            MAVO_LOG_ERROR("图片：" << figure->view() << "不在图形库中");
            return -1;
        }
        const std::optional<CFolderIndex::Found> found = m_drawingFolders.Resolve(folder, name);
        drawing = (found ? found->path : *joined).string();
    }

    if (const AttrText* border = GeneralAttr(srcNodes, "BorderColor"))
        zek.FrameColor = HexToColor(*border);
    if (const AttrText* direct = GeneralAttr(srcNodes, "DispDirect"))
        zek.QuarterTurns = TextToInt(*direct);

    const bool flagClearBefore = !DrawAttrFlag;
    _ZekStatusInfo state;
    if (group == kGroupDisplay || group == kGroupFunction) {
        if (const AttrText* fg = GeneralAttr(srcNodes, "FrnColor"))
            state.FrnColor = HexToColor(*fg);
        const AttrText* bg = GeneralAttr(srcNodes, "BgColor");
        if (bg != nullptr) {
            state.BgColor = HexToColor(*bg);
            if (group == kGroupDisplay &&
                (drawing.empty() || drawing.find("dp_zc00.zek") != std::string::npos)) {
                zek.FillColor = state.BgColor;
                DrawAttrFlag = true;
                // The light text is a colour and a flag, as "0xff00 -1": the colour of the BgColor text,
                // without the flag that the source keeps behind it ("0xff0000 0").
                const std::string_view colour = bg->view().substr(0, bg->view().find(' '));
                DrawAttrMap["light"] =
                    std::string(colour) + (state.BgColor != kNoFill && state.BgColor != 0 ? " -1" : " 0");
            }
        }
    }
    if (DrawAttrFlag) {
        DrawAttrMap["shadow"] = flagClearBefore ? std::string("0xb79d7f -1") : DrawAttrMap["light"];
        return -1;
    }

    if (group == kGroupFunction)
        if (const AttrText* pattern = GeneralAttr(srcNodes, "Pattern"))
            state.Pattern = TextToInt(*pattern) == 1 ? 1 : 0;
    zek.States.clear();
    if (group == kGroupKey || group == kGroupDisplay || group == kGroupFunction) {
        zek.States.push_back(state);
    } else if (group == kGroupLamp) {
        for (int n = 1;; ++n) {
            const std::string label = FormatWString("Label%03d", n);
            if (FindNode(srcNodes, label) == nullptr)
                break;
            _ZekStatusInfo labelState;
            if (const AttrText* pattern = FindAttr(srcNodes, label, "Pattern"))
                labelState.Pattern = TextToInt(*pattern) == 1 ? 1 : 0;
            if (const AttrText* fg = FindAttr(srcNodes, label, "FrnColor"))
                labelState.FrnColor = HexToColor(*fg);
            if (const AttrText* bg = FindAttr(srcNodes, label, "BgColor"))
                labelState.BgColor = HexToColor(*bg);
            zek.States.push_back(labelState);
        }
    }
    zek.StatusCount = static_cast<std::int32_t>(zek.States.size());

    // A picture that cannot be made is not handed to the part, which would show a file the project lacks;
    // the part is told why, under its screen.
    const std::string problem = DrawableSize(zek.Width, zek.Height)
                                    ? DrawingProblem(drawing)
                                    : FormatLangText("STR_2532", zek.Width, zek.Height);
    if (!problem.empty()) {
        MAVO_LOG_ERROR("图片：" << drawing << ": " << problem);
        AddReportAlarm(kReportLevel2, kReportLevel3, CurScreenNo, CurPartName,
                       FormatLangText("STR_2531", fs::path(drawing).filename().string(), problem));
        return -1;
    }

    std::vector<_PartZekInfo>& uses = PictureQueue[drawing];
    for (const _PartZekInfo& queued : uses) {
        if (SameLook(queued, zek)) {
            zek.PictureId = queued.PictureId;
            return queued.PictureId;
        }
    }
    zek.PictureId = candidate;
    zek.ScreenNo = CurScreenNo;
    zek.PartName = CurPartName;
    uses.push_back(zek);
    RenderedPictures.push_back(zek);
    return candidate;
}

std::string CConverPrj::DrawingProblem(const std::string& drawing) {
    const auto [known, added] = DrawingProblems.try_emplace(drawing);
    if (!added)
        return known->second;
    std::string& problem = known->second;
    std::error_code ec;
    const fs::file_status status = fs::status(drawing, ec);
    if (ec && !IsNotFound(ec)) {
        // Queued all the same: the conversion fails on it once the pictures are done.
        NoteUnreadableDrawing(drawing, ec);
    } else if (!fs::exists(status)) {
        problem = SystemReason(std::make_error_code(std::errc::no_such_file_or_directory));
    } else if (!fs::is_regular_file(status)) {
        problem = SystemReason(NotRegularFileError());
    } else if (CZekEngineApi::Handle engine = ZekEngine->CreateZEKEngine(); engine == nullptr) {
        problem = LangText("STR_2533");
    } else {
        const EngineGuard guard(*ZekEngine, engine);
        std::error_code unread;
        if (ZekEngine->ZEKOpenFileU(engine, drawing, unread) == 0)
            problem = OpenProblem(drawing, unread);
    }
    return problem;
}

std::string CConverPrj::OpenProblem(const std::string& drawing, const std::error_code& unread) {
    if (!unread)
        return LangText("STR_2534");
    if (IsNotFound(unread))
        return SystemReason(unread);
    NoteUnreadableDrawing(drawing, unread);
    return {};
}

void CConverPrj::NoteUnreadableDrawing(const std::string& drawing, const std::error_code& reason) {
    MAVO_LOG_ERROR("图片：" << drawing << ": " << reason.message());
    if (DataReadFailure.empty())
        DataReadFailure = FormatLangText("STR_9606", drawing + ": " + SystemReason(reason));
}

void CConverPrj::AddRenderError(const _PartZekInfo& use, const std::string& caption) {
    // Rendering comes after the screens: its items have a section of their own, not the last screen's.
    if (!RenderSectionStarted) {
        RenderSectionStarted = true;
        AddReportInfo(kReportRootLevel, kReportLevel1, -1, "G_bmplib", LangText("STR_2530"));
    }
    AddReportError(kReportLevel1, kReportLevel2, use.ScreenNo, std::nullopt, use.PartName, caption);
}

int CConverPrj::DealZek(const std::string& drawingPath, std::vector<_PartZekInfo>& uses) {
    const fs::path folder = fs::path(TargetDir) / "G_Picture" / "G_bmplib";
    const std::string drawingName = fs::path(drawingPath).filename().string();
    // Every picture of the drawing's uses that is not made, and why.
    const auto notRendered = [&](const std::string& reason) {
        for (const _PartZekInfo& use : uses)
            for (std::size_t k = 0; k < use.States.size(); ++k)
                AddRenderError(
                    use, FormatLangText("STR_2535",
                                        FormatWString("Bmp%d_%d.dat", use.PictureId, static_cast<int>(k)),
                                        drawingName, reason));
    };
    CZekEngineApi& api = *ZekEngine;
    CZekEngineApi::Handle engine = api.CreateZEKEngine();
    if (engine == nullptr) {
        MAVO_LOG_ERROR("创建图片引擎失败");
        notRendered(LangText("STR_2533"));
        return -1;
    }
    const EngineGuard guard(api, engine);
    if (std::error_code unread; api.ZEKOpenFileU(engine, drawingPath, unread) == 0) {
        MAVO_LOG_ERROR(FormatWString("图片：%s打开失败", drawingPath));
        // A drawing that cannot be read fails the whole conversion, which says so in place of its uses.
        if (const std::string problem = OpenProblem(drawingPath, unread); !problem.empty())
            notRendered(problem);
        return -2;
    }
    // Without the folder none of the pictures can be written: a failed write of the new project.
    if (const std::error_code made = MakeFolderForWrites(folder)) {
        MAVO_LOG_ERROR(FormatWString("图片文件夹%s创建失败", folder.string()) << ": " << made.message());
        notRendered(SystemReason(made));
        return -3;
    }
    for (const _PartZekInfo& use : uses) {
        FillFlag = false;
        // Opening set the target rectangle to the drawing's own size: each use sets its own.
        api.ZEKSetZEKRect(engine, 0, 0, use.Width, use.Height);
        api.ZEKSetParam(engine, 0, use.FrameColor);
        api.ZEKRotate(engine,
                      (use.QuarterTurns % 4) * 90); // the same turn as QuarterTurns * 90, without overflow
        if (use.FillColor != kNoFill) {
            FillFlag = true;
            FillColor = use.FillColor;
        }
        for (std::size_t k = 0; k < use.States.size(); ++k) {
            const _ZekStatusInfo& state = use.States[k];
            api.ZEKSetParam(engine, 1, static_cast<std::uint32_t>(state.Pattern));
            api.ZEKSetParam(engine, 2, state.FrnColor);
            api.ZEKSetParam(engine, 3, state.BgColor);
            api.ZEKSetStatus(engine, static_cast<std::uint32_t>(k));
            const fs::path picture =
                folder / FormatWString("Bmp%d_%d.dat", use.PictureId, static_cast<int>(k));
            std::string reason;
            if (RenderStatusPicture(engine, use.Width, use.Height, picture.string(), &reason) != 0) {
                MAVO_LOG_ERROR(FormatWString("生成图片错误：%s", drawingPath)
                               << " (" << picture.string() << "): " << reason);
                AddRenderError(use,
                               FormatLangText("STR_2535", picture.filename().string(), drawingName, reason));
            }
        }
    }
    return 0;
}

int CConverPrj::RenderStatusPicture(void* engine, int width, int height, const std::string& pictureFile,
                                    std::string* reason) {
    const auto failed = [reason](int result, std::string why) {
        if (reason != nullptr)
            *reason = std::move(why);
        return result;
    };
    if (!DrawableSize(width, height))
        return failed(-1, FormatLangText("STR_2532", width, height));
    Picture picture;
    picture.width = width;
    picture.height = height;
    // Transparent wherever the drawing leaves the picture untouched.
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    if (FillFlag && FillColor != kNoFill) {
        for (std::size_t i = 0; i < bgra.size(); i += 4) {
            bgra[i] = static_cast<std::uint8_t>(FillColor >> 16);
            bgra[i + 1] = static_cast<std::uint8_t>(FillColor >> 8);
            bgra[i + 2] = static_cast<std::uint8_t>(FillColor);
            bgra[i + 3] = 0xFF;
        }
    } else if (ZekEngine->ZEKDraw(engine, bgra, width, height, 1) == 0) {
        return failed(-2, LangText("STR_2536"));
    }
    picture.rgba = std::move(bgra);
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        std::swap(picture.rgba[i], picture.rgba[i + 2]);

    std::string png;
    std::string error;
    if (!EncodePng(picture, png, error)) {
        MAVO_LOG_ERROR("保存文件失败: " << pictureFile << ": " << error);
        return failed(-3, FormatLangText("STR_2507", error));
    }
    ScramblePicture(std::span(reinterpret_cast<std::uint8_t*>(png.data()), png.size()));
    if (const std::error_code written = WriteFileAtomic(pictureFile, png)) {
        MAVO_LOG_ERROR("保存文件失败: " << pictureFile << ": " << written.message());
        return failed(-3, FormatLangText("STR_2507", SystemReason(written)));
    }
    return 0;
}

int CConverPrj::ApendZekInfo() {
    const fs::path index = fs::path(TargetDir) / "G_Picture" / "G_Picture.xml";
    // Without the entries the rendered pictures are in the library folder but no part shows them.
    const auto notListed = [this, &index](int result, const char* strId, const std::string& reason) {
        AddReportError(kReportRootLevel, kReportLevel1, -1, std::nullopt, "G_bmplib",
                       FormatLangText(strId, TargetFileName(index), reason));
        return result;
    };
    const std::string reason = LoadQxProjectFile(GalleryDoc, index);
    pugi::xml_node library = reason.empty() ? GalleryDoc.first_child().child("G_bmplib") : pugi::xml_node();
    if (!library) {
        MAVO_LOG_ERROR("QX图库文件G_Picture.xml加载失败: " << index.string());
        return notListed(-1, "STR_9419", reason.empty() ? LangText("STR_2509") : reason);
    }
    const long long count = static_cast<long long>(RenderedPictures.size());
    const long long curTotal = library.attribute("CurBmpTotal").as_llong(0);
    const long long allTotal = library.attribute("AllBmpTotal").as_llong(0);
    for (const _PartZekInfo& entry : RenderedPictures) {
        pugi::xml_node bmp = library.append_child("G_bmp");
        const std::string file = entry.StatusCount == 1 ? FormatWString("Bmp%d_0.dat", entry.PictureId)
                                                        : FormatWString("Bmp%d", entry.PictureId);
        bmp.append_attribute("szFilename") = file.c_str();
        bmp.append_attribute("nId") = entry.PictureId;
        bmp.append_attribute("nTotalStatus") = entry.StatusCount;
        if (entry.StatusCount > 1) {
            for (std::size_t k = 0; k < entry.States.size(); ++k) {
                pugi::xml_node status = bmp.append_child("MulStatus");
                status.append_attribute("szFilename") =
                    FormatWString("Bmp%d_%d.dat", entry.PictureId, static_cast<int>(k)).c_str();
                status.append_attribute("dwMID") = static_cast<int>(k);
            }
        }
    }
    // The target's counts are integers: a total carried past their range would wrap in the editor.
    for (const auto& [name, value] : {std::pair{"CurBmpTotal", ClampToInt(curTotal + count)},
                                      std::pair{"AllBmpTotal", ClampToInt(allTotal + count)}}) {
        pugi::xml_attribute attr = library.attribute(name);
        if (!attr)
            attr = library.append_attribute(name);
        attr = value;
    }
    if (const std::error_code error = SaveXmlFile(GalleryDoc, index, "\t", pugi::format_default)) {
        MAVO_LOG_ERROR("QX图库文件G_Picture.xml保存失败: " << index.string() << ": " << error.message());
        return notListed(-2, "STR_9420", SystemReason(error));
    }
    return 0;
}
