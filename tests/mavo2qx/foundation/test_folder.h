// A private temporary folder for one test, with helpers to put files in it.
#pragma once

#include "foundation/fileio.h"
#include "foundation/tempdir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

class TestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        auto dir = CTempDir::Create("mavo-test", ec);
        ASSERT_TRUE(dir) << ec.message();
        m_dir.emplace(std::move(*dir));
    }
    const std::filesystem::path& Root() const { return m_dir->Path(); }
    // Writes a file below the folder, creating its parent folders.
    std::filesystem::path Put(const std::filesystem::path& relative, const std::string& bytes) {
        const auto path = Root() / relative;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_FALSE(WriteFileAtomic(path, bytes));
        return path;
    }
    static std::string Read(const std::filesystem::path& path) {
        std::string bytes;
        EXPECT_FALSE(ReadFileBytes(path, bytes)) << path;
        return bytes;
    }

private:
    std::optional<CTempDir> m_dir;
};
