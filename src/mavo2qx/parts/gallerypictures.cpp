/*
 * Turns each use of a source library picture into a scrambled PNG in the target library, reading
 * and decoding every file only once however many uses name it. Plan counts uses ahead by resolved
 * file path and by look, and Write spends one of each count. The counts decide what the maps keep:
 * a look's PNG while that look has uses left, and a file's pixels while the file has more uses
 * left than this look, so that another look will need them. Find caches the project lookup per
 * index name, and Convert records each refusal so that a failed file or look is never read or
 * encoded again. Every Plan must come before the first Write, because a count that is already
 * spent keeps nothing.
 */
#include "parts/gallerypictures.h"

#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/pathjoin.h"
#include "foundation/readlimits.h"
#include "foundation/systemreason.h"
#include "parts/imaging/decoders.h"
#include "parts/imaging/picture_scrambler.h"
#include "parts/imaging/png_writer.h"

#include <span>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;
using namespace mavo2qx::imaging;

namespace {

// The key of a look of a file: the file, and the colour made transparent (only its red, green and blue
// count), or none.
std::string LookOf(const fs::path& file, bool transparent, std::uint32_t transColor) {
    // The colour is written in decimal after a newline, with the top byte masked off, so
    // 0x01FF00FF and 0x00FF00FF give the same key. An opaque use gets "-", so it never shares a
    // key with a transparent one.
    return file.native() + '\n' + (transparent ? std::to_string(transColor & 0xFFFFFF) : std::string("-"));
}

// One less use to come; the uses still to come.
int Spend(std::unordered_map<std::string, int>& usesLeft, const std::string& key) {
    const auto left = usesLeft.find(key);
    if (left == usesLeft.end())
        return 0;
    // Counts are kept only while positive, because the entry is removed at zero. A key that was
    // never planned therefore reads as 0, just like one that is fully spent.
    if (--left->second > 0)
        return left->second;
    usesLeft.erase(left);
    return 0;
}

void MakeTransparent(Picture& picture, std::uint32_t transColor) {
    // The colour is read as a COLORREF, with red in the low byte: 0x00FF00FF gives red 255, green
    // 0 and blue 255.
    const std::uint8_t red = transColor & 0xFF;
    const std::uint8_t green = (transColor >> 8) & 0xFF;
    const std::uint8_t blue = (transColor >> 16) & 0xFF;
    // Steps over RGBA quadruples; only exactly matching pixels get alpha 0, and every other pixel
    // keeps its alpha.
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        if (picture.rgba[i] == red && picture.rgba[i + 1] == green && picture.rgba[i + 2] == blue)
            picture.rgba[i + 3] = 0;
}

} // namespace

CGalleryPictures::CGalleryPictures(CProjectFolder& source, fs::path targetLibrary)
    : m_source(source), m_targetLibrary(std::move(targetLibrary)) {}

CGalleryPictures::Source CGalleryPictures::Find(const std::string& srcFile, bool transparent,
                                                std::uint32_t transColor) {
    // Each index name is looked up once, and an unsafe name is cached as Outside as well, so
    // repeated uses never search again.
    auto known = m_lookups.find(srcFile);
    if (known == m_lookups.end()) {
        // The file name comes from the source project: it must name a file inside the project's picture
        // folder, and is looked up as every other file of the project is (any case, CP936 names, no link
        // that leads out of the project).
        CProjectFolder::Lookup lookup = IsSafeRelativeName(srcFile)
                                            ? m_source.Find("G_Picture/G_bmplib/" + srcFile)
                                            : CProjectFolder::Lookup{CProjectFolder::Status::Outside, {}};
        known = m_lookups.emplace(srcFile, std::move(lookup)).first;
    }
    Source source{known->second, {}};
    // Only a found file has a look. The key holds the resolved path, so two index names that lead
    // to one file share its counts and its PNG.
    if (source.lookup.status == CProjectFolder::Status::Found)
        source.look = LookOf(source.lookup.path, transparent, transColor);
    return source;
}

void CGalleryPictures::Plan(const std::string& srcFile, bool transparent, std::uint32_t transColor) {
    const Source source = Find(srcFile, transparent, transColor);
    if (source.lookup.status != CProjectFolder::Status::Found)
        return;
    // Uses reached through differently written names of the same file are counted together,
    // because the counts are keyed by resolved path and look.
    ++m_fileUsesLeft[source.lookup.path.native()];
    ++m_lookUsesLeft[source.look];
}

std::string CGalleryPictures::Write(const std::string& srcFile, const std::string& dstFile, bool transparent,
                                    std::uint32_t transColor) {
    const Source source = Find(srcFile, transparent, transColor);
    if (source.lookup.status == CProjectFolder::Status::Outside) {
        MAVO_LOG_ERROR("图库文件在工程文件夹之外, 未读取: " << srcFile);
        return LangText("STR_2503");
    }
    // A Missing status that carries an error means the search itself failed, so it is reported
    // with the system's reason. Missing without an error is a plain absence.
    if (source.lookup.status == CProjectFolder::Status::Unfollowed ||
        (source.lookup.status == CProjectFolder::Status::Missing && source.lookup.error)) {
        const std::string why = SystemReason(source.lookup.error);
        MAVO_LOG_ERROR("图库文件无法读取: " << source.lookup.path.string() << ": " << why);
        return FormatLangText("STR_2505", why);
    }
    if (source.lookup.status == CProjectFolder::Status::Missing) {
        MAVO_LOG_ERROR("图库文件不存在: " << source.lookup.path.string());
        return LangText("STR_2504");
    }
    const fs::path& file = source.lookup.path;
    // Both counts are spent before converting, even when the conversion fails, so the totals stay
    // in step with the planned uses.
    const int fileUsesLeft = Spend(m_fileUsesLeft, file.native());
    const int lookUsesLeft = Spend(m_lookUsesLeft, source.look);

    // What this use needs is taken, and kept only while a later use needs it too.
    std::string png;
    std::string reason;
    if (const auto kept = m_pngs.find(source.look); kept != m_pngs.end()) {
        // The last use of a look moves the kept PNG out instead of copying it.
        png = lookUsesLeft > 0 ? kept->second : std::move(kept->second);
        if (lookUsesLeft == 0)
            m_pngs.erase(kept);
    } else {
        // Example: a file planned twice opaque and once transparent. The first opaque write has
        // file 2 and look 1 left, so the pixels are kept and the PNG is stored. The second opaque
        // write moves the stored PNG out. The transparent write has file 0 and look 0 left, so the
        // kept pixels are moved, not copied.
        reason = Convert(file, source.look, transparent, transColor, fileUsesLeft > lookUsesLeft, png);
        if (reason.empty() && lookUsesLeft > 0)
            m_pngs.emplace(source.look, png);
    }
    // Pixels are dropped after a file's last planned use, even when this use failed.
    if (fileUsesLeft == 0)
        m_pixels.erase(file.native());
    if (!reason.empty())
        return reason;

    const fs::path targetPath = m_targetLibrary / dstFile;
    if (const std::error_code written = WriteFileAtomic(targetPath, png)) {
        MAVO_LOG_ERROR("保存文件失败: " << targetPath.string() << ": " << written.message());
        return FormatLangText("STR_2507", SystemReason(written));
    }
    return {};
}

std::string CGalleryPictures::Convert(const fs::path& file, const std::string& look, bool transparent,
                                      std::uint32_t transColor, bool otherLooksToCome, std::string& png) {
    // A file that could not be read or decoded is not tried again; nor is a look that could not be encoded.
    for (const std::string& key : {file.native(), look})
        if (const auto refused = m_refused.find(key); refused != m_refused.end()) {
            MAVO_LOG_ERROR("图库图片无法转换: " << file.string() << ": " << refused->second);
            return refused->second;
        }
    Picture picture;
    // Kept pixels are copied while another look still needs them and moved on the file's last use.
    // MakeTransparent alters only this copy.
    if (const auto kept = m_pixels.find(file.native()); kept != m_pixels.end()) {
        picture = otherLooksToCome ? kept->second : std::move(kept->second);
    } else {
        std::string bytes;
        // Read and decode failures are stored under the file path, so every look of that file then
        // fails with the same reason.
        if (const std::error_code error = ReadFileBytes(file, bytes, kMaxPictureFileBytes)) {
            MAVO_LOG_ERROR("图库文件无法读取: " << file.string() << ": " << error.message());
            return m_refused[file.native()] = FormatLangText("STR_2505", SystemReason(error));
        }
        DecodeResult decoded =
            DecodePicture(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        if (!decoded) {
            MAVO_LOG_ERROR("图库图片无法解码: " << file.string() << ": " << decoded.error);
            return m_refused[file.native()] = FormatLangText("STR_2506", decoded.error);
        }
        picture = std::move(*decoded.picture);
        // Pixels are stored before transparency is applied, so a later look starts from the
        // decoded colours.
        if (otherLooksToCome)
            m_pixels.insert_or_assign(file.native(), picture);
    }
    if (transparent)
        MakeTransparent(picture, transColor);

    std::string error;
    if (!EncodePng(picture, png, error)) {
        MAVO_LOG_ERROR("保存文件失败: " << file.string() << ": " << error);
        // An encoding failure is stored under the look only, since another look of the same file
        // may still encode.
        return m_refused[look] = FormatLangText("STR_2507", error);
    }
    // The PNG is scrambled here, before Write keeps it in m_pngs, so a kept PNG is later written
    // as it is.
    ScramblePicture(std::span(reinterpret_cast<std::uint8_t*>(png.data()), png.size()));
    return {};
}
