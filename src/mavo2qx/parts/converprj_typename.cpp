// The name of a part's kind in the user's language, which announces the part in the report, and whether
// parts of that kind are converted at all.
#include "driver/converprj.h"
#include "foundation/language.h"

#include <span>
#include <string>
#include <string_view>

namespace {

struct _PartTypeName {
    std::string_view Type;
    std::string_view StrId;
};

// Source part types whose parts are converted, with the text that names them; each text takes the part
// name for its one "%s".
constexpr _PartTypeName kConverted[] = {
    {"BitSwitch", "STR_4501"},
    {"IndicatorLamp", "STR_4509"},
    {"WordSwitch", "STR_4520"},
    {"WordShow", "STR_4510"},
    {"FunctionSwitch", "STR_4521"},
    {"Numeric", "STR_4532"},
    {"String", "STR_4541"},
    {"DateDisplay", "STR_4544"},
    {"TimeDisplay", "STR_4545"},
    {"keystoke", "STR_4546"},
    {"MeterGraph", "STR_4609"},
    {"ClockGraph", "STR_4613"},
    {"BarGraph", "STR_4602"},
    {"AlarmBar", "STR_4562"},
    {"BroadcastBar", "STR_4622"},
    {"Text", "STR_4557"},
    {"AlLogDisp", "STR_4564"},
    {"LogDisp", "STR_4593"},
    {"InShow", "STR_4620"},
    {"DirShow", "STR_4615"},
    {"ListFile", "STR_4631"},
    {"HisTrend", "STR_4585"},
    {"TrendGraph", "STR_4565"},
    {"XYGraph", "STR_4574"},
    {"RtXYGraph", "STR_4581"},
    {"DownList", "STR_4624"},
    {"Bitmap", "STR_4558"},
    {"CmpFuncFunc", "STR_4633"},
    {"RotatePic", "STR_4599"},
    {"Custom", "STR_4635"},
    {"Grid", "STR_4559"},
    {"Line", "STR_4547"},
    {"Circle", "STR_4550"},
    {"Rect", "STR_4553"},
    {"PolyLine", "STR_4554"},
    {"LineScale", "STR_4555"},
    {"ArcScale", "STR_4556"},
    {"Polygon", "STR_4548"},
    {"Arc", "STR_4552"},
    {"AlarmHistory", "STR_4560"},
    {"AlarmTable", "STR_4561"},
    {"RecipeTrans", "STR_4639"},
    {"RecipeDisp", "STR_4637"},
    {"HisDiscRecordGraph", "STR_4719"},
    {"DiscRecordGraph", "STR_4720"},
};

// Source part types the target has no counterpart for: they are named in the report and left out.
constexpr _PartTypeName kNotConverted[] = {
    {"FlowPart", "STR_4638"},    {"Slider", "STR_4640"},        {"LogView", "STR_4641"},
    {"EventRecord", "STR_4642"}, {"PctTrendGraph", "STR_4670"}, {"MovingPic", "STR_4645"},
    {"Animation", "STR_4646"},   {"DrawGraph", "STR_4647"},     {"VideoInput", "STR_4648"},
    {"SectorGraph", "STR_4649"}, {"NewTimer", "STR_4650"},      {"PieGraph", "STR_4651"},
    {"TankGraph", "STR_4652"},   {"FourStateLamp", "STR_4653"}, {"List", "STR_4654"},
    {"Vector", "STR_4655"},      {"PrintRect", "STR_4656"},     {"RecipeFile", "STR_4657"},
    {"Point", "STR_4658"},
};

const _PartTypeName* FindType(std::span<const _PartTypeName> table, std::string_view type) {
    for (const _PartTypeName& row : table)
        if (row.Type == type)
            return &row;
    return nullptr;
}

// The type name as literal text of a caption format (the format takes the part name).
std::string EscapeFormat(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

} // namespace

// The caption format of a type is made from the language table once per conversion.
void CConverPrj::SetPartTypeName(const std::string& srcPartType) {
    auto known = m_partTypeNames.find(srcPartType);
    if (known == m_partTypeNames.end()) {
        std::pair<int, std::string> name;
        if (const _PartTypeName* row = FindType(kConverted, srcPartType)) {
            name = {1, LangText(row->StrId)};
        } else if (const _PartTypeName* row = FindType(kNotConverted, srcPartType)) {
            name = {0, LangText(row->StrId)};
        } else {
            // A kind of part this program does not know gets a caption of its own that names the type as
            // the source file spells it, rather than the caption of whatever part came before it.
            name = {0, LangText("STR_9102") + " [" + EscapeFormat(srcPartType) + "]"};
        }
        known = m_partTypeNames.emplace(srcPartType, std::move(name)).first;
    }
    SupportFlag = known->second.first;
    PartCaptionFormat = known->second.second;
}
