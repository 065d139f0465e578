#include "foundation/qxproject.h"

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

std::string LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file) {
    return LoadXmlOrReason(doc, file, XmlFile::Own);
}

std::string LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file, std::string& bytes) {
    return LoadOwnXmlOrReason(doc, file, bytes);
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
