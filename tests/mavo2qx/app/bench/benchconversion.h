// What the conversion benchmarks set up alike: a converter with the tables of a data folder, and the request
// of converting a project into a folder.
#pragma once

#include "app/core/conversionjob.h"
#include "driver/converprj.h"

#include <filesystem>
#include <memory>

namespace bench {

// A converter with its parts mapping table loaded from `dataDir`; null when the table does not load.
inline std::unique_ptr<CConverPrj> LoadedConverter(const std::filesystem::path& dataDir) {
    auto converter = std::make_unique<CConverPrj>(dataDir);
    if (converter->LoadPartsMappingTable() != 0)
        return nullptr;
    return converter;
}

// The request of converting `projectFile` into a new project under `out`, with the tables of `dataDir`.
inline ConversionRequest RequestOf(const std::filesystem::path& projectFile, const std::filesystem::path& out,
                                   const std::filesystem::path& dataDir) {
    ConversionRequest request;
    request.SourcePrjFile = projectFile;
    request.TargetParent = out;
    request.DataDir = dataDir;
    return request;
}

} // namespace bench
