// Shared pieces of the converter's tests: the hand-written fixtures, a sink that records what a conversion
// reports, and private copies of fixture folders.
#pragma once

#include "foundation/reportitem.h"
#include "foundation/tempdir.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace convtest {

inline std::filesystem::path Fixtures() {
    return std::filesystem::path(MAVO_SOURCE_DIR) / "tests" / "fixtures" / "converter";
}

// The whole content of a file.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file below a folder, by its relative path, with its content.
inline std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), root).string()] = ReadText(entry.path());
    return files;
}

// The tables, templates and report viewer of the tests.
inline std::filesystem::path FixtureData() {
    return Fixtures() / "data";
}

class RecordingSink final : public IReportSink {
public:
    struct Entry {
        _ReportItemInfo item;
        std::optional<int> option;
    };
    std::vector<Entry> entries;
    std::vector<int> progress;
    int finished = 0;
    bool succeeded = false;
    std::string failureText;

    void Item(const _ReportItemInfo& item, std::optional<int> option) override {
        entries.push_back({item, option});
    }
    void Progress(int percent) override { progress.push_back(percent); }
    void Finished(bool ok, std::string_view text) override {
        ++finished;
        succeeded = ok;
        failureText = std::string(text);
    }

    // Items whose caption is the given text.
    std::vector<_ReportItemInfo> WithCaption(std::string_view caption) const {
        std::vector<_ReportItemInfo> found;
        for (const Entry& entry : entries)
            if (entry.item.caption == caption)
                found.push_back(entry.item);
        return found;
    }
};

// A private temporary folder, removed with the test.
class TempFolder {
public:
    TempFolder() {
        std::error_code ec;
        m_dir = CTempDir::Create("road-test", ec);
    }
    const std::filesystem::path& Path() const { return m_dir->Path(); }

    // Copies a fixture folder into this one and returns the copy.
    std::filesystem::path Copy(const std::filesystem::path& fixture) const {
        const std::filesystem::path copy = Path() / fixture.filename();
        std::filesystem::copy(fixture, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

private:
    std::optional<CTempDir> m_dir;
};

} // namespace convtest
