// The address-mapping file: bit and word entries that copy values between PLC addresses and panel
// registers. Every address in it is converted and the file is written into the target project; the address
// replacement edits it again later.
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

namespace {

// Loads the source mapping XML into m_addrMapDoc, then lets ConverBitAddrMap and ConverWordAddrMap
// walk its BitAddr and WordAddr sections. Each address goes through ConverMapAddress, and the
// results are collected in plain entry vectors; the document is then released and a new one is
// built from those vectors under TargetDir2. Both readers need m_addrMapDoc to be loaded, which
// ConverAddrMap does before calling them. The bit reader also adds panel HSX registers that the
// system-register rules did not take to UnmappedRegisters.
constexpr std::string_view kAddrMapPart = "AddrMapping";
constexpr const char* kAddrMapFile = "SourAddrToDestAddrInfo_UnBuild.xml";
// Refresh mode the target does not have; such entries refresh in the default mode.
constexpr int kUnsupportedRefresh = 2;

// Word entries of these functions have no counterpart in the target.
bool IsUnsupportedWordFunction(int funType) {
    // Both bounds are inclusive: FunType 13 and 20 are refused, while 12 and 21 pass. The word
    // reader reports a refused entry as an error and writes FunType 0 in its place.
    return funType >= 13 && funType <= 20;
}

// Writes the write settings of one Add element. WriteLen appears only when EnableWrite is exactly
// 1, so a source value such as 2 is written as EnableWrite 0 with no WriteLen.
void AppendWrite(pugi::xml_node add, int enableWrite, int writeLen) {
    if (enableWrite == 1) {
        add.append_attribute("EnableWrite") = 1;
        add.append_attribute("WriteLen") = writeLen;
    } else {
        add.append_attribute("EnableWrite") = 0;
    }
}

// One address of the file: a system register by its own rules, anything else as a bit (kind 0) or word
// (kind 1) address. An address that does not convert is kept as converted and reported with `strId`.
// `systemRegister` tells whether the system-register rules took the address.
std::string ConverMapAddress(CConverPrj& converter, std::string addr, int kind, int level,
                             std::string_view strId, bool* systemRegister = nullptr) {
    // The system-register rules get the first try. A zero return means they took the address,
    // which is then returned without the bit or word conversion and with no error report.
    const bool taken = converter.ConverSysRegAddr(addr) == 0;
    if (systemRegister != nullptr)
        *systemRegister = taken;
    if (taken)
        return addr;
    // errCode starts at 0, so only a nonzero code from ConverAddrByType raises an error, filed at
    // `level` (2 for a section's ContralAddr, 3 for an entry's addresses). The returned address is
    // used either way.
    int errCode = 0;
    std::string errText;
    addr = converter.ConverAddrByType(addr, kind, errCode, errText, LangText(strId));
    if (errCode != 0)
        AddSectionError(level, kAddrMapPart, errText);
    return addr;
}

// Any Refresh value other than 2 passes through unchanged, so 1 stays 1. A 2 raises one warning
// for the entry and becomes 0.
int ReadRefresh(pugi::xml_node entry) {
    const int refresh = AttrInt(entry, "Refresh");
    if (refresh != kUnsupportedRefresh)
        return refresh;
    AddSectionWarning(3, kAddrMapPart, LangText("STR_2003"));
    return 0;
}

} // namespace

// The steps must stay in this order: load the source into m_addrMapDoc, let the two section
// readers fill local vectors from it, then write those vectors into a fresh document. Returns -1
// when the source is absent or fails to load, -2 when saving fails and 0 otherwise.
int CConverPrj::ConverAddrMap(std::string srcAddrMapFile) {
    CountConvertedItem();
    AddSectionInfo(1, kAddrMapPart, LangText("STR_2000"));
    // A project without the file has no mapping; a file that does not load loses the project's mapping.
    if (IsAbsent(srcAddrMapFile))
        return -1;
    // A non-empty reason means the load failed. The member is reset so that no partly loaded tree
    // stays in it, and the error names the source file and the reason.
    if (const std::string reason = LoadXmlOrReason(m_addrMapDoc, srcAddrMapFile); !reason.empty()) {
        m_addrMapDoc.reset();
        AddSectionError(2, kAddrMapPart, FormatLangText("STR_9406", SourceFileName(srcAddrMapFile), reason));
        return -1;
    }
    // A section's ContralAddr and ConType stay empty and 0 when the source lacks that section,
    // because the reader returns before touching them.
    int bitConType = 0;
    std::string bitContral;
    std::vector<_BitAddrMapInfo> bits;
    ConverBitAddrMap(bitConType, bitContral, bits);
    int wordConType = 0;
    std::string wordContral;
    std::vector<_WordAddrMapInfo> words;
    ConverWordAddrMap(wordConType, wordContral, words);
    // The entries hold their own std::string copies, so the source document can be released before
    // the output is built.
    m_addrMapDoc.reset();

    pugi::xml_document doc;
    pugi::xml_node project = doc.append_child("project");
    project.append_attribute("filever") = "1.0";
    pugi::xml_node info = project.append_child("SourAddrToDestAddrInfo");
    info.append_attribute("maxlen") = 100;
    // A section is written only when it has entries. A source BitAddr with no Add elements
    // produces no BitAddr in the output, and its ContralAddr is not carried over.
    if (!bits.empty()) {
        pugi::xml_node section = info.append_child("BitAddr");
        section.append_attribute("ContralAddr") = bitContral.c_str();
        section.append_attribute("ConType") = bitConType;
        for (const _BitAddrMapInfo& e : bits) {
            pugi::xml_node add = section.append_child("Add");
            add.append_attribute("PLCAddr1") = e.PLCAddr1.c_str();
            add.append_attribute("FunType") = e.FunType;
            add.append_attribute("Len") = e.Len;
            add.append_attribute("Monitor") = e.Monitor;
            add.append_attribute("ConType") = e.ConType;
            add.append_attribute("PLCAddr") = e.PLCAddr.c_str();
            add.append_attribute("DstAddr") = e.DstAddr.c_str();
            add.append_attribute("ContralAddr") = e.ContralAddr.c_str();
            add.append_attribute("Refresh") = e.Refresh;
            AppendWrite(add, e.EnableWrite, e.WriteLen);
        }
    }
    if (!words.empty()) {
        pugi::xml_node section = info.append_child("WordAddr");
        section.append_attribute("ContralAddr") = wordContral.c_str();
        section.append_attribute("ConType") = wordConType;
        for (const _WordAddrMapInfo& e : words) {
            pugi::xml_node add = section.append_child("Add");
            add.append_attribute("PLCAddr1") = e.PLCAddr1.c_str();
            add.append_attribute("FunType") = e.FunType;
            add.append_attribute("Len") = e.Len;
            add.append_attribute("Monitor") = e.Monitor;
            add.append_attribute("ConType") = e.ConType;
            add.append_attribute("PLCAddr") = e.PLCAddr.c_str();
            add.append_attribute("DstAddr") = e.DstAddr.c_str();
            add.append_attribute("ContralAddr") = e.ContralAddr.c_str();
            add.append_attribute("DigitCount") = e.DigitCount.c_str();
            add.append_attribute("HighToLowL") = e.HighToLowL;
            add.append_attribute("HighToLowR") = e.HighToLowR;
            add.append_attribute("HighToLow") = e.HighToLow;
            add.append_attribute("DataFormat") = e.DataFormat;
            add.append_attribute("DataFormatR") = e.DataFormatR;
            add.append_attribute("DataFormatL") = e.DataFormatL;
            add.append_attribute("Refresh") = e.Refresh;
            AppendWrite(add, e.EnableWrite, e.WriteLen);
        }
    }
    // The output goes to TargetDir2 under the fixed name, whatever the source file was called. A
    // failed save is logged and reported with the system's reason.
    const std::filesystem::path target = std::filesystem::path(TargetDir2) / kAddrMapFile;
    if (const std::error_code saved = SaveQxProjectFile(doc, target, true)) {
        MAVO_LOG_ERROR("保存SourAddrToDestAddrInfo_UnBuild.xml失败: " << saved.message());
        AddSectionError(2, kAddrMapPart,
                        FormatLangText("STR_9407", TargetFileName(target), SystemReason(saved)));
        return -2;
    }
    return 0;
}

// Fills `entries` in document order, one entry per element child of BitAddr, converting every
// address as a bit address (kind 0). Returns 0 both when the section is missing and after a full
// pass.
int CConverPrj::ConverBitAddrMap(int& conType, std::string& contralAddr,
                                 std::vector<_BitAddrMapInfo>& entries) {
    const pugi::xml_node section = m_addrMapDoc.select_node("/project/SourAddrToDestAddrInfo/BitAddr").node();
    if (!section)
        return 0;
    contralAddr = ConverMapAddress(*this, section.attribute("ContralAddr").value(), 0, 2, "STR_2007");
    conType = AttrInt(section, "ConType");
    int number = 0;
    // Only element children are read, so comments and text inside BitAddr are skipped and not
    // numbered. Numbering starts at 0 because of the post-increment.
    for (const pugi::xml_node& add : section.children()) {
        if (add.type() != pugi::node_element)
            continue;
        AddSectionInfo(2, kAddrMapPart, FormatLangText("STR_2001", number++));
        _BitAddrMapInfo e;
        // mapped[i] records whether the system-register rules took the i-th address. Its order
        // must match the addrs array below: PLCAddr, PLCAddr1, DstAddr, ContralAddr.
        bool mapped[4] = {};
        e.PLCAddr = ConverMapAddress(*this, add.attribute("PLCAddr").value(), 0, 3, "STR_2007", &mapped[0]);
        e.PLCAddr1 = ConverMapAddress(*this, add.attribute("PLCAddr1").value(), 0, 3, "STR_2007", &mapped[1]);
        e.DstAddr = ConverMapAddress(*this, add.attribute("DstAddr").value(), 0, 3, "STR_2007", &mapped[2]);
        e.ContralAddr =
            ConverMapAddress(*this, add.attribute("ContralAddr").value(), 0, 3, "STR_2007", &mapped[3]);
        e.FunType = AttrInt(add, "FunType");
        e.ConType = AttrInt(add, "ConType");
        e.Monitor = AttrInt(add, "Monitor");
        e.Len = AttrInt(add, "Len");
        e.EnableWrite = AttrInt(add, "EnableWrite");
        e.WriteLen = AttrInt(add, "WriteLen");
        e.Refresh = ReadRefresh(add);
        // Panel bit registers that the system-register table did not map are for the user to map by hand,
        // as written (with their station). A mapped one names a target register already, though its name
        // still reads HSX.
        const std::string* addrs[4] = {&e.PLCAddr, &e.PLCAddr1, &e.DstAddr, &e.ContralAddr};
        // For example, a DstAddr containing HSX that the system-register rules did not take is
        // added as converted. The same name taken by those rules is left out.
        for (int i = 0; i < 4; ++i)
            if (!mapped[i] && addrs[i]->find("HSX") != std::string::npos)
                UnmappedRegisters.insert(*addrs[i]);
        entries.push_back(std::move(e));
    }
    return 0;
}

// Walks WordAddr the same way the bit reader walks BitAddr. Here PLCAddr, PLCAddr1 and DstAddr
// convert as word addresses (kind 1), ContralAddr still converts as a bit address, and no address
// goes to UnmappedRegisters.
int CConverPrj::ConverWordAddrMap(int& conType, std::string& contralAddr,
                                  std::vector<_WordAddrMapInfo>& entries) {
    const pugi::xml_node section =
        m_addrMapDoc.select_node("/project/SourAddrToDestAddrInfo/WordAddr").node();
    if (!section)
        return 0;
    contralAddr = ConverMapAddress(*this, section.attribute("ContralAddr").value(), 0, 2, "STR_2007");
    conType = AttrInt(section, "ConType");
    int number = 0;
    for (const pugi::xml_node& add : section.children()) {
        if (add.type() != pugi::node_element)
            continue;
        AddSectionInfo(2, kAddrMapPart, FormatLangText("STR_2004", number++));
        _WordAddrMapInfo e;
        e.PLCAddr = ConverMapAddress(*this, add.attribute("PLCAddr").value(), 1, 3, "STR_2008");
        e.PLCAddr1 = ConverMapAddress(*this, add.attribute("PLCAddr1").value(), 1, 3, "STR_2008");
        e.DstAddr = ConverMapAddress(*this, add.attribute("DstAddr").value(), 1, 3, "STR_2008");
        e.ContralAddr = ConverMapAddress(*this, add.attribute("ContralAddr").value(), 0, 3, "STR_2008");
        e.FunType = AttrInt(add, "FunType");
        // A refused function is reported once per entry and replaced by 0, so the entry is still
        // written rather than dropped.
        if (IsUnsupportedWordFunction(e.FunType)) {
            AddSectionError(3, kAddrMapPart, LangText("STR_2005"));
            e.FunType = 0;
        }
        e.ConType = AttrInt(add, "ConType");
        e.Monitor = AttrInt(add, "Monitor");
        e.Len = AttrInt(add, "Len");
        e.DigitCount = add.attribute("DigitCount").value();
        e.HighToLowL = AttrInt(add, "HighToLowL");
        e.HighToLowR = AttrInt(add, "HighToLowR");
        e.HighToLow = AttrInt(add, "HighToLow");
        // GetDataFormatCode maps each format index to the target's code: index 5 becomes 206, and
        // an unlisted index such as 2 becomes 105.
        e.DataFormat = GetDataFormatCode(AttrInt(add, "DataFormat"));
        e.DataFormatR = GetDataFormatCode(AttrInt(add, "DataFormatR"));
        e.DataFormatL = GetDataFormatCode(AttrInt(add, "DataFormatL"));
        // Double-word entries have no counterpart in the target.
        if (AttrInt(add, "DWord") != 0 || AttrInt(add, "DWordL") != 0 || AttrInt(add, "DWordR") != 0)
            AddSectionWarning(3, kAddrMapPart, LangText("STR_2006"));
        e.EnableWrite = AttrInt(add, "EnableWrite");
        e.WriteLen = AttrInt(add, "WriteLen");
        e.Refresh = ReadRefresh(add);
        entries.push_back(std::move(e));
    }
    return 0;
}
