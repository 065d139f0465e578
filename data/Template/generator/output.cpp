/*
 * Holds the generator's whole-file and XML helpers. WriteFileIfChanged compares the new bytes with
 * what is already on disk before writing anything. When it does write, it goes through a temporary
 * file and a rename, so an unchanged file keeps its timestamp and a failed write leaves the old
 * file in place.
 */
#include "output.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace qxtemplate {

namespace fs = std::filesystem;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileIfChanged(const fs::path& path, const Bytes& bytes) {
    std::error_code ec;
    // Comparing sizes first avoids reading a file that is known to differ; any error during these
    // checks just counts as changed.
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == bytes.size() && ReadFile(path) == bytes) {
        return;
    }
    fs::create_directories(path.parent_path());
    fs::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    // The rename replaces the old file only after the temporary file was completely written and
    // closed.
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot replace " + path.string());
    }
}

Bytes SaveXml(const pugi::xml_document& doc) {
    pugi::xml_document copy;
    // The document is copied so that adding the declaration leaves the caller's document
    // unchanged.
    copy.reset(doc);
    if (copy.first_child().type() != pugi::node_declaration) {
        pugi::xml_node decl = copy.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
    }
    std::ostringstream out;
    copy.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    const std::string text = out.str();
    return Bytes(text.begin(), text.end());
}

void LoadXml(pugi::xml_document& doc, const fs::path& path) {
    pugi::xml_parse_result result = doc.load_file(path.c_str());
    if (!result) {
        throw std::runtime_error(path.string() + ": " + result.description() + " at offset " +
                                 std::to_string(result.offset));
    }
}

} // namespace qxtemplate
