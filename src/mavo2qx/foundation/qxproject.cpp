#include "foundation/qxproject.h"

#include "foundation/fileio.h"
#include "foundation/log.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"

#include <system_error>

namespace fs = std::filesystem;

CQxProject::CQxProject(const fs::path& targetFolder)
    : m_targetDir(targetFolder), m_prjFilePath(targetFolder / "HMIProject.qx") {
    const std::string reason = LoadQxProjectFile(m_prjDoc, m_prjFilePath);
    m_nStatus = reason.empty() ? 0 : -1;
    if (!reason.empty())
        MAVO_LOG_ERROR("加载QX工程文件失败: " << m_prjFilePath.string() << ": " << reason);
}

CQxProject::~CQxProject() = default;

// A file of the new project that cannot be read back (an I/O error, no descriptor left) is lost to the
// conversion as one that cannot be written: it is noted as such, and the conversion fails on it. One that is
// missing or is no document came so from the template, and its caller names it.
std::string LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file) {
    std::error_code readError;
    std::string reason = LoadXmlOrReason(doc, file, XmlFile::Own, pugi::parse_default, nullptr, &readError);
    if (IsReadError(readError))
        NoteReadBackFailure(file, readError);
    return reason;
}

std::string LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file, std::string& bytes) {
    std::error_code readError;
    std::string reason = LoadXmlOrReason(doc, file, bytes, pugi::parse_default, nullptr, &readError);
    if (IsReadError(readError))
        NoteReadBackFailure(file, readError);
    return reason;
}

std::error_code SaveQxProjectFile(pugi::xml_document& doc, const fs::path& file, bool withDeclaration) {
    if (withDeclaration) {
        if (pugi::xml_node old = doc.first_child(); old.type() == pugi::node_declaration) {
            doc.remove_child(old);
        }
        pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
    }
    return SaveXmlFile(doc, file, "\t", pugi::format_default);
}
