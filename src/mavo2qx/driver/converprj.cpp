#include "driver/converprj.h"

#include "parts/zekengineapi.h"

#include <utility>

const AttrMap& CConverPrj::DefaultDrawAttrMap() {
    static const AttrMap start{
        {"svgfile", "Rectangle\\Rectangle0001.svg"}, {"light", "0xff00 -1"}, {"shadow", "0xff -1"}};
    return start;
}

CConverPrj::CConverPrj(std::filesystem::path dataDir)
    : DrawAttrMap(DefaultDrawAttrMap()), ZekEngine(&LinkedZekEngine()), m_dataDir(std::move(dataDir)) {
    // A table that fails to load stays empty and its loader has logged why; the converter is usable all
    // the same (the conversion start refuses what needs a missing table).
    InitDataByXml();
    InitShapeTypes();
    InitTrigHideTypes();
    InitConHmiTypeMap();
    AddrConver.InitConverTables(m_dataDir);

    PictureGroups = {{"keystoke", 1},    {"Numeric", 2},        {"String", 2},      {"DateDisplay", 2},
                     {"TimeDisplay", 2}, {"FunctionSwitch", 3}, {"CmpFuncFunc", 3}, {"RecipeTrans", 3},
                     {"BitSwitch", 4},   {"IndicatorLamp", 4},  {"WordSwitch", 4},  {"WordShow", 4},
                     {"Bitmap", 5},      {"RotatePic", 5}};
    SourceModels = {"MAVO 300K", "MAVO 333B", "MAVO 405B", "MAVO 405K", "MAVO 405", "6010T"};
}

CConverPrj::~CConverPrj() = default;
