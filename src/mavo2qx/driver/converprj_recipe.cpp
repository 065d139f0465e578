// The recipe table: the source project's Recipe/Rep0000.rcp becomes the target's file of the same name, with
// its PLC addresses, its data format and, in one case, its table size converted. Recipe registers (RPW)
// stay as they are.
#include "driver/converprj.h"
#include "driver/sectioncopy.h"
#include "driver/sectionreport.h"
#include "foundation/fileio.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/log.h"
#include "foundation/numtext.h"
#include "foundation/qxproject.h"
#include "foundation/reportitem.h"
#include "foundation/systemreason.h"
#include "foundation/xmlload.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr std::string_view kRecipePart = "FormulaError";
// A table of exactly this many cells is one row and one column larger in the target.
constexpr long long kGrownTableCells = 45000;

bool NamesRecipeRegister(std::string_view addr) {
    return addr.find("RPW") != std::string_view::npos;
}

} // namespace

void CConverPrj::ConverRecipeDataFormat(int nuCount, std::string& dataFormat) {
    const int index = TextToInt(dataFormat);
    long long code = index == 0 ? 104 : index == 1 ? 103 : index == 2 ? 105 : index;
    if (nuCount == 1)
        code += 100;
    dataFormat = std::to_string(ClampToInt(code));
}

int CConverPrj::ConverRecipe(std::string srcRecipeFile) {
    CountConvertedItem();
    // A recipe that cannot be looked at is not taken for none: its read names why.
    if (IsAbsent(srcRecipeFile))
        return 0;
    AddSectionInfo(1, kRecipePart, LangText("STR_4713"));
    // A recipe that is not converted leaves the new project without one: the user is told which file
    // and why, as an error of the recipe section.
    const auto notConverted = [](int result, const std::string& caption) {
        AddSectionError(2, kRecipePart, caption);
        return result;
    };

    // A folder that cannot be made is a failed write of the new project: the conversion stops on it.
    const std::filesystem::path folder = std::filesystem::path(TargetDir2) / "Recipe";
    if (const std::error_code made = MakeFolderForWrites(folder))
        return notConverted(-1, FormatLangText("STR_9400", TargetFileName(folder), SystemReason(made)));
    pugi::xml_document doc;
    if (const std::string reason = LoadXmlOrReason(doc, srcRecipeFile); !reason.empty())
        return notConverted(-2, FormatLangText("STR_9401", SourceFileName(srcRecipeFile), reason));
    const pugi::xml_node root = doc.document_element();
    pugi::xml_node dataStyle = root.child("DataStyle");
    if (!root.child("General") || !dataStyle)
        return notConverted(-3, FormatLangText("STR_9402", SourceFileName(srcRecipeFile)));
    const pugi::xml_node record = root.child("Record").next_sibling("Record");
    if (!record || AttrInt(record, "RowNo") != 1)
        return notConverted(-4, FormatLangText("STR_9403", SourceFileName(srcRecipeFile)));

    const long long rows = AttrInt(dataStyle, "logRowCount");
    const long long cols = AttrInt(dataStyle, "logColCount");
    const bool grow = rows * cols == kGrownTableCells;
    if (pugi::xml_attribute attr = dataStyle.attribute("logRowCount"))
        attr = grow ? rows + 1 : rows;
    if (pugi::xml_attribute attr = dataStyle.attribute("logColCount"))
        attr = grow ? cols + 1 : cols;

    // The address step: a system register converts by its own rules, any other address by its attribute;
    // an address that does not convert is kept as converted and reported, named by its attribute's show
    // name or, for a column, by the column.
    const auto convertAddress = [this](pugi::xml_attribute attr, const std::string& subject) {
        std::string addr = attr.value();
        if (addr.empty() || ConverSysRegAddr(addr) == 0) {
            attr = addr.c_str();
            return;
        }
        int errCode = 0;
        std::string errText;
        addr = ConverAddrByName(errCode, errText, attr.name(), addr, subject);
        if (errCode != 0)
            AddSectionError(2, kRecipePart, errText);
        attr = addr.c_str();
    };
    if (const pugi::xml_attribute start = dataStyle.attribute("StartAddr");
        start && !NamesRecipeRegister(start.value()))
        convertAddress(start, {});
    for (const char* name : {"WrTigAddr", "RdTrigAddr"})
        if (const pugi::xml_attribute attr = dataStyle.attribute(name))
            convertAddress(attr, {});

    std::string format = dataStyle.attribute("DataFormat").value();
    ConverRecipeDataFormat(AttrInt(dataStyle, "nuCount"), format);
    if (pugi::xml_attribute attr = dataStyle.attribute("DataFormat"))
        attr = format.c_str();
    if (pugi::xml_attribute attr = dataStyle.attribute("DispFormat"))
        attr = format.c_str();

    // The first two columns hold the row number and the row's name; the others are addresses.
    if (AttrInt(dataStyle, "UseSeq") == 0) {
        const pugi::xpath_node_set columns = record.select_nodes("./Col");
        if (columns.size() < 3)
            return notConverted(-5, FormatLangText("STR_9404", SourceFileName(srcRecipeFile)));
        for (std::size_t i = 2; i < columns.size(); ++i) {
            const pugi::xml_attribute text = columns[i].node().attribute("ColText");
            if (text && !NamesRecipeRegister(text.value()))
                convertAddress(text, FormatLangText("STR_4714", static_cast<int>(i - 1)));
        }
    }

    const std::filesystem::path target = folder / "Rep0000.rcp";
    if (const std::error_code saved = SaveQxProjectFile(doc, target, true)) {
        MAVO_LOG_ERROR(FormatWString("保存%s失败", target.string()) << ": " << saved.message());
        return notConverted(-6, FormatLangText("STR_9405", TargetFileName(target), SystemReason(saved)));
    }
    return 0;
}
