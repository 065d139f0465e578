#include "foundation/qxproject.h"

#include "foundation/xmlsave.h"

#include <system_error>

namespace fs = std::filesystem;

CQxProject::CQxProject(const fs::path& targetFolder)
    : m_targetDir(targetFolder), m_prjFilePath(targetFolder / "HMIProject.qx") {
    m_nStatus = LoadQxProjectFile(m_prjDoc, m_prjFilePath).status == pugi::status_ok ? 0 : -1;
}

CQxProject::~CQxProject() = default;

pugi::xml_parse_result LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file) {
    // pugixml would take a folder for a file of an impossible size; a folder where a file of the project
    // should be is a file that cannot be read.
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        doc.reset();
        pugi::xml_parse_result result;
        result.status = pugi::status_io_error;
        return result;
    }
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
