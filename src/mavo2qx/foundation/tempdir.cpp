#include "foundation/tempdir.h"

namespace fs = std::filesystem;

fs::path CTempDir::Base() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

std::optional<CTempDir> CTempDir::Create(std::string_view prefix, std::error_code& ec) {
    // Without its mark the folder serves as well; only a later run could not tell it from a stranger's.
    std::optional<COwnFolder> folder = COwnFolder::Create(Base(), prefix, 0700, false, ec);
    if (!folder)
        return std::nullopt;
    return CTempDir(std::move(*folder));
}

void RemoveStaleTempDirs() {
    RemoveOwnLeftovers(CTempDir::Base());
}
