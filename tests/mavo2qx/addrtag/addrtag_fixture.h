// Converters loaded from the hand-written tables of fixtures/.
#pragma once

#include "foundation/addrtag.h"

#include <filesystem>
#include <memory>

inline std::filesystem::path AddrFixture(const char* name) {
    return std::filesystem::path(MAVO_SOURCE_DIR) / "tests/mavo2qx/addrtag/fixtures" / name;
}

// The fixture tables with the register map of `project`.
inline std::unique_ptr<CAddrConver> MakeFixtureConverter(const char* project = "project_plcs.xml") {
    auto conver = std::make_unique<CAddrConver>();
    conver->LoadAddrAttribFile(AddrFixture("AddrAttrib.xml"));
    conver->LoadPlcConverTable(AddrFixture("PLCConverTable.xml"));
    conver->LoadAddrLibNames(AddrFixture(project));
    conver->InitRegisterMap();
    return conver;
}
