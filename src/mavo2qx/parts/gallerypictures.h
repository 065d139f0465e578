// The picture files of one conversion of the picture library. The entries and states of an index may name
// one file many times (a picture listed forty times, in one case or another): each file is read and decoded
// once, and what it became serves every later use. The PNG of a look (the picture with or without its
// transparent colour) is kept while a use of that look is to come, the pixels while a use of another look
// is to come, and why a file cannot be converted for as long as the conversion runs.
#pragma once

#include "foundation/projectfolder.h"
#include "parts/imaging/picture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

class CGalleryPictures {
public:
    // `source` finds the source project's files; `targetLibrary` is the target's G_bmplib folder.
    CGalleryPictures(CProjectFolder& source, std::filesystem::path targetLibrary);

    // Announces a use of a source picture (a name below the source G_bmplib) before the first is written,
    // so that what later uses need is kept, and nothing longer. A use that was not announced is written all
    // the same, only without anything kept for it.
    void Plan(const std::string& srcFile, bool transparent, std::uint32_t transColor);

    // Writes one use as `dstFile` (a name below the target G_bmplib): the picture as a scrambled PNG, its
    // transparent colour (a Windows COLORREF) made transparent when `transparent` is set. Empty when the
    // file was written, else why not, for the report in the user's language (each failure is logged).
    std::string Write(const std::string& srcFile, const std::string& dstFile, bool transparent,
                      std::uint32_t transColor);

private:
    struct Source {
        CProjectFolder::Lookup lookup;
        std::string look; // the key of the use's look, for a file that was found
    };
    Source Find(const std::string& srcFile, bool transparent, std::uint32_t transColor);
    // The scrambled PNG of a use, or why there is none. The pixels are kept when `otherLooksToCome`.
    std::string Convert(const std::filesystem::path& file, const std::string& look, bool transparent,
                        std::uint32_t transColor, bool otherLooksToCome, std::string& png);

    CProjectFolder& m_source;
    std::filesystem::path m_targetLibrary;
    std::unordered_map<std::string, CProjectFolder::Lookup> m_lookups;   // by the name the index gives
    std::unordered_map<std::string, int> m_fileUsesLeft;                 // by the file's path
    std::unordered_map<std::string, int> m_lookUsesLeft;                 // by look
    std::unordered_map<std::string, std::string> m_refused;              // why, by the file's path or look
    std::unordered_map<std::string, mavo2qx::imaging::Picture> m_pixels; // by the file's path
    std::unordered_map<std::string, std::string> m_pngs;                 // by look
};
