#include "foundation/qxproject.h"

#include "foundation/log.h"
#include "foundation/xmlload.h"
#include "foundation/xmlsave.h"

#include <system_error>

namespace fs = std::filesystem;

CQxProject::CQxProject(const fs::path& targetFolder)
    : m_targetDir(targetFolder), m_prjFilePath(targetFolder / "HMIProject.qx") {
    std::error_code readError;
    const pugi::xml_parse_result loaded = LoadQxProjectFile(m_prjDoc, m_prjFilePath, &readError);
    m_nStatus = loaded ? 0 : -1;
    if (!loaded)
        MAVO_LOG_ERROR("加载QX工程文件失败: " << m_prjFilePath.string() << ": "
                                              << XmlLoadFailure(loaded, readError));
}

CQxProject::~CQxProject() = default;

pugi::xml_parse_result LoadQxProjectFile(pugi::xml_document& doc, const fs::path& file,
                                         std::error_code* readError) {
    return LoadXmlFile(doc, file, pugi::parse_default, kMaxXmlFileBytes, readError);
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
