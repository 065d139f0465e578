/*
 * Collects pugixml's UTF-8 output of a document in one string through a writer, and saves a file
 * by handing that same string to WriteFileAtomic, so the file and XmlToString always hold the same
 * bytes.
 */
#include "foundation/xmlsave.h"

#include "foundation/fileio.h"
#include "foundation/xmldepth.h"

namespace {

class CStringWriter final : public pugi::xml_writer {
public:
    explicit CStringWriter(std::string& out) : m_out(out) {}
    void write(const void* data, std::size_t size) override {
        // pugixml calls this once per piece it prints, so the pieces are appended in order.
        m_out.append(static_cast<const char*>(data), size);
    }

private:
    std::string& m_out;
};

} // namespace

std::string XmlToString(const pugi::xml_document& doc, const char* indent, unsigned flags) {
    std::string out;
    CStringWriter writer(out);
    // For a document BoundedIndentFormat adds format_raw when any element would be indented past
    // kMaxIndent, so the whole document is then written unindented.
    doc.save(writer, indent, BoundedIndentFormat(doc, flags), pugi::encoding_utf8);
    return out;
}

std::error_code SaveXmlFile(const pugi::xml_document& doc, const std::filesystem::path& file,
                            const char* indent, unsigned flags) {
    return WriteFileAtomic(file, XmlToString(doc, indent, flags));
}
