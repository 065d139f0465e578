#include "foundation/qxproject.h"

#include "foundation/xmlsave.h"

namespace fs = std::filesystem;

CQxProject::CQxProject(const fs::path& targetFolder)
    : m_targetDir(targetFolder), m_prjFilePath(targetFolder / "HMIProject.qx") {
    m_nStatus = LoadQxProjectFile(m_prjDoc, m_prjFilePath).status == pugi::status_ok ? 0 : -1;
}

CQxProject::~CQxProject() = default;

pugi::xml_parse_result LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file) {
    return doc.load_file(file.c_str(), pugi::parse_default, pugi::encoding_auto);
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
