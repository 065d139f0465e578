// The files one piece of a tool's work writes (a picture, its raw words, its script or log), all or none:
// those written go again unless the work keeps them, however it ends (a later file that cannot be written,
// memory that runs out).
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <system_error>

class OutputFiles {
public:
    OutputFiles() = default;
    ~OutputFiles() {
        for (size_t i = 0; i < m_count; ++i) {
            std::error_code ignored;
            std::filesystem::remove(*m_files[i], ignored);
        }
    }
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;

    // `file` lives as long as this.
    void written(const std::filesystem::path& file) { m_files[m_count++] = &file; }
    void keep() { m_count = 0; }

private:
    std::array<const std::filesystem::path*, 3> m_files{};
    size_t m_count = 0;
};
