// The start of a conversion, before the worker runs: which target panel replaces the source panel, the new
// project folder and what it is filled with (the project template and the report viewer).
#pragma once

#include "app/core/newprojectdir.h"

#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <system_error>

class CConverPrj;

// The source panel and the target panel chosen for it.
struct _HmiPrepInfo {
    int SrcWidth = 0;
    int SrcHeight = 0;
    std::string SrcModel;
    int SrcModelIndex = 0;
    bool Portrait = false; // the source panel is higher than wide
    bool ModelFound = false;
    bool NonFamily = false; // the source model is no model of the Mavo family
    bool Resize = false;    // the target size differs from the source size
    std::string DstModel;
    int DstModelIndex = 0;
    int DstWidth = 0;
    int DstHeight = 0;
};

enum class PrepareResult {
    Ok,
    SourceUnreadable, // the project file does not load or has no HmiSet
    TablesMissing,    // the parts mapping table has not loaded: nothing can be converted
};

// Why nothing can be converted with the program's data folder, as the message says it; empty when it is
// whole. The language file, every table the converter loaded (LoadPartsMappingTable included, which must
// have run) and ZEKPath.xml, which names the drawings, must have loaded, and the report page must be there:
// a conversion without any of them would write a project that looks finished and is not. The message names
// the file and why it did not load. ZEKPath.xml is read here, into the converter, for the conversion that
// follows.
std::string DataFolderRefusal(CConverPrj& converter);

// Why a source project file is refused before it is read, as the message says it: empty for a regular file
// (or a link to one) and for one that cannot be looked at (its read says why); STR_1048 when nothing is
// there; STR_1096 for anything else (a folder, a FIFO, a device), which is never opened.
std::string SourceFileRefusal(const std::filesystem::path& srcPrjFile);

// Whether `path` is the folder `folder` or lies inside it, as the file system has them: links and ".." are
// followed, and a folder is recognised by its device and inode, so that no other name of it (a link to it
// or into it, a bind mount) escapes. False when either does not exist.
bool LiesWithinFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Reads the source panel of a project file and chooses the target model and size: from the converter's
// panel model map, else by the family rules (800 x 480). `info` keeps its target model when the rules
// leave it unchanged (a source model of the QX family that the map does not know).
PrepareResult PrepareHmiInfo(CConverPrj& converter, const std::filesystem::path& srcPrjFile,
                             _HmiPrepInfo& info);
// The same, keeping the document parsed from the file in `doc` for the conversion that follows (see
// CConversionJob::UseSourceDocument).
PrepareResult PrepareHmiInfo(CConverPrj& converter, const std::filesystem::path& srcPrjFile,
                             _HmiPrepInfo& info, pugi::xml_document& doc);
// The same from the project file's document, parsed once for the whole conversion.
PrepareResult PrepareHmiInfo(CConverPrj& converter, const pugi::xml_node& srcPrjDoc, _HmiPrepInfo& info);

// The brand edition of SoftWareName.xml in the data folder (0, 1 or 2; 0 when the file is missing), which
// names the new project folders.
int LoadBrandEdition(const std::filesystem::path& dataDir);

// The tag between the project name and the number of a new project folder, by brand edition (0, 1, 2;
// another edition takes the tag of 0).
std::string_view EditionTag(int edition);

// The name of a new project folder without its number: <project>_QX_ (edition 0), <project>_TU40_ (1) or
// <project>_RZ_ (2), <project> being the name of the folder that holds the source project file
// ("HMIProject" when that is the parent's own name). A project name too long for the file system's limit
// on a name (255 bytes), with the number or with the ending of the hidden folder the project is built in,
// is cut at a whole character.
std::string NewProjectBaseName(const std::filesystem::path& srcPrjFile, const std::filesystem::path& parent,
                               int edition);

// Creates the hidden folder in which the new project is built under `parent` (see CNewProjectFolder); it
// becomes <base><n> with the first n from 1 that is free when the project is complete. nullopt, with the
// reason in `ec`, when the parent is no folder or nothing can be created there.
std::optional<CNewProjectFolder> CreateNewProjectFolder(const std::filesystem::path& srcPrjFile,
                                                        const std::filesystem::path& parent, int edition,
                                                        std::error_code& ec);

// The project template of the target panel: Template/CH or Template/EN (by the language id), then Rotate
// or Nomal, then <width>_<height>.
std::filesystem::path TemplateDir(const std::filesystem::path& dataDir, int languageId, bool portrait,
                                  int width, int height);

// Copies the template into the new project folder and the report viewer HMI_Report into its ReportFile.
// False when either copy fails (the viewer is not copied when the template failed), with the reason in `ec`
// and the file or folder that could not be copied in `failedEntry` when given and known.
bool CopyTemplate(const std::filesystem::path& dataDir, int languageId, const _HmiPrepInfo& info,
                  const std::filesystem::path& targetDir, std::error_code& ec,
                  std::filesystem::path* failedEntry = nullptr);
bool CopyTemplate(const std::filesystem::path& dataDir, int languageId, const _HmiPrepInfo& info,
                  const std::filesystem::path& targetDir);
