// The target project model: the QX project being built, its screen list and, per screen file, the converted
// groups and scripts. The worker builds it on the new project folder, the driver fills it and writes each
// screen file from it and the screen's parts as it converts them.
//
// HMIProject.qx comes with the project template. Every writer of it loads it with default parse options
// (declaration, comments and processing instructions dropped) and saves it UTF-8 with "\t" indentation
// through SaveQxProjectFile, which puts the declaration version "1.0", encoding "utf-8" first when asked
// (without it pugixml writes its plain <?xml version="1.0"?>).
#pragma once

#include "foundation/partinfo.h"

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <system_error>
#include <vector>

class CQxProject {
public:
    // Loads HMIProject.qx of the target folder; the status tells whether it parsed.
    explicit CQxProject(const std::filesystem::path& targetFolder);
    ~CQxProject();
    CQxProject(const CQxProject&) = delete;
    CQxProject& operator=(const CQxProject&) = delete;

    // Read and written directly by the driver, the part conversion and the screen writer.
    int m_nStatus = -1; // 0 when the project file parsed, else -1
    std::filesystem::path m_targetDir;
    std::filesystem::path m_prjFilePath; // <target>/HMIProject.qx
    std::string m_groupPartName;         // written as the PartName of every group part
    std::vector<_ScreenEntry> m_screens; // copied from the source reader
    pugi::xml_document m_prjDoc;         // as parsed at construction; decides the status only
    ScriptsByScreen m_scripts;           // copied from the source reader, converted in place
    QxGroupsByScreen m_groups;
};

// Loads a file of the new project (the project file, the record sets, the picture index) the way every
// writer of it does: pugixml defaults, encoding detected, read whole as the program's own file
// (LoadXmlOrReason with XmlFile::Own). Empty when it loaded, else why not. A file that cannot be read back
// (a read error, not a file that is missing or is no document) is also noted as lost to the work
// (NoteReadBackFailure): a conversion fails on it as on a file it could not write.
std::string LoadQxProjectFile(pugi::xml_document& doc, const std::filesystem::path& file);
// The same, keeping the file's bytes as read in `bytes`, for a caller that rewrites its text after reading
// what it lists.
std::string LoadQxProjectFile(pugi::xml_document& doc, const std::filesystem::path& file, std::string& bytes);

// Saves a QX project file: indented with "\t", UTF-8, written atomically. With `withDeclaration` the
// declaration version "1.0", encoding "utf-8" is put first (replacing one the document already has).
[[nodiscard]] std::error_code SaveQxProjectFile(pugi::xml_document& doc, const std::filesystem::path& file,
                                                bool withDeclaration);
