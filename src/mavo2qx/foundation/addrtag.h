// The address converter: turns a PLC or panel-register address of the source family ("1#4X100",
// "HDW20", "VD8") into the target family's form ("1#4X100", "HDW20", "VW8_D").
//
// It holds two kinds of tables. Loaded once per run from the data folder: the part attributes that
// hold addresses (AddrAttrib.xml, with the names messages show for them) and the PLC protocol
// conversion table (PLCConverTable.xml). Rebuilt for every conversion from the source project file:
// the names of its address library and the register map, the register rows of the protocols its PLC
// connections use, in the order the project lists them (the panel's simulator always first).
//
// Conversions never fail hard: they return the best address they can and an error code with a text
// that the caller turns into a report item. The tables are written only while no conversion runs and
// only read during one.
#pragma once

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One row of the register map.
struct _RegisterMapInfo {
    int row = 0;        // 1-based position of the plc element of PLCConverTable.xml the row came from
    int kind = 0;       // 1 word register (wordaddr), 0 bit register (bitaddr)
    int Type = 0;       // 1: converted addresses end in "_B", 2: in "_D", anything else: no suffix
    int SrcIndex = 0;   // register type number of the source address library
    int Index = 0;      // and of the target address library
    std::string SrcRid; // register name in source addresses, never empty
    std::string Rid;    // register name in target addresses, never empty
};

// One protocol row of the conversion table.
struct _PlcProtocolInfo {
    int row = 0; // 1-based position of its plc element
    std::string SrcPlctype;
    std::string SrcDriver;
    std::string Plctype;
    std::string Driver;
};

// Error codes of CAddrConver::ConverAddr. Callers report any code but kAddrOk and use the returned
// address all the same.
enum : int {
    kAddrOk = 0,
    kAddrSysRegister = 4, // a system register that only the system-register table can map
    kAddrNoRegister = 5,  // no register row matches; the address comes back whole, as written
    kAddrBadPrefix = 6,   // converted, but its station or link number is not a number
};

// Names of the tables in the data folder.
inline constexpr std::string_view kAddrAttribFile = "AddrAttrib/AddrAttrib.xml";
inline constexpr std::string_view kAddrAttribFileEn = "AddrAttrib/AddrAttrib_EN.xml";
inline constexpr std::string_view kPlcConverTableFile = "PLCConverTable.xml";

// The protocol of the panel's own simulator, whose rows every project loads first.
inline constexpr std::string_view kSimulatorPlcType = "ZAMOR KORVANET";
inline constexpr std::string_view kSimulatorPlcDriver = "korvanet.dll";

class CAddrConver {
public:
    CAddrConver();
    virtual ~CAddrConver();
    CAddrConver(const CAddrConver&) = delete;
    CAddrConver& operator=(const CAddrConver&) = delete;

    // 1 when the project being converted has its recipe file: only then are RPW addresses recipe
    // registers of a PLC; otherwise they are system registers. -1 until the driver sets it.
    int RpwFlag = -1;

    // The first of its tables that did not load, as "<file>: <reason>"; empty when both loaded.
    std::string LoadFailure;

    // ---- Tables loaded once per run -------------------------------------------------------------

    // InitMapAddrByFile, then InitPlcProtocolList, both from the data folder `dataDir`; returns the
    // second result.
    int InitConverTables(const std::filesystem::path& dataDir);
    // The address attributes of the language in use (AddrAttrib_EN.xml for every language but 0).
    // 0, or -1 (logged) when the file does not load.
    int InitMapAddrByFile(const std::filesystem::path& dataDir);
    int LoadAddrAttribFile(const std::filesystem::path& file);
    // The protocol rows of PLCConverTable.xml. 0, or -1 (logged) when the file does not load; the
    // document stays loaded for the register rows of every later project.
    int InitPlcProtocolList(const std::filesystem::path& dataDir);
    int LoadPlcConverTable(const std::filesystem::path& file);
    // Stores one protocol row; a later row for the same type and driver replaces an earlier one.
    void AddPlcProtocol(int row, std::string_view SrcPlctype, std::string_view SrcDriver,
                        std::string_view Plctype, std::string_view Driver);

    // ---- Tables of the project being converted --------------------------------------------------

    // Loads the project file and takes the names of its address library and its PLC connections. Always
    // 0: a project that does not load simply has no names (and no connections for InitRegisterMap).
    int LoadAddrLibNames(const std::filesystem::path& projectFile);
    // The same from the project file's document (parsed once for the whole conversion).
    int LoadAddrLibNames(const pugi::xml_node& projectDoc);
    // Rebuilds the register map from the connections of the project LoadAddrLibNames read. Always 0.
    int InitRegisterMap();
    // Appends the register rows of conversion-table row `row` (1-based). Always 0.
    int LoadPlcRegisterMap(int row);

    // Translates a source protocol into the target's: on 0 `type` and `driver` hold the target's;
    // -1 when the table has no row for them, -2 when the row names no target protocol (both strings
    // then stay as given).
    int FindPlcProtocol(std::string& type, std::string& driver) const;

    // ---- Conversions ----------------------------------------------------------------------------

    // Converts one address. `kind` is 1 for a word and 0 for a bit address, or -1 to take the kind
    // (and the name shown in messages) from the part attribute `attrName`; an attribute that holds no
    // address returns the address unchanged. Sets `errorCode` (kAddr...) and, for a nonzero code, the
    // message in `errorText`. The message opens with what the address is, "<subject>: ...", so that it
    // reads whole as a report caption: `subject` when given (the setting or section the address belongs
    // to), else the attribute's show name.
    std::string ConverAddr(int& errorCode, std::string& errorText, int kind, std::string_view attrName,
                           std::string_view address, std::string_view subject = {}) const;

    // Whether `name` is an attribute that holds an address: its kind (bit attributes first) and the
    // name messages show for it.
    bool IsAddrTagName(int& kind, std::string& showName, std::string_view name) const;

    // Replaces the register name at the start of `address` by the first matching row of `kind` and
    // puts the three split-off parts back in front. False (address unchanged) when no row matches.
    bool MapRegister(int kind, std::string& address, std::string_view leading, std::string_view station,
                     std::string_view colon) const;

    // The target register type number of an address-library entry ("W" for a word entry, anything
    // else a bit entry). Code kAddrNoRegister and the number unchanged when no row has it.
    std::string ConverLibAddr(std::string_view typeLetter, std::string_view number, int& errorCode) const;

    // Splits "1#D100" into the prefix "1#D" and the number "100" by the register rows; `address`
    // loses its station or link prefix in any case. False when no row name is followed by digits only.
    bool SplitStationAddr(std::string& address, std::string& prefix, std::string& number) const;

    // Cuts `address` down to its register name and returns the register number; -1 (address
    // unchanged) when no row name begins it or the number does not fit an int.
    int GetRegisterNumber(std::string& address) const;

    // Rewrites the register references of a script text ("@W_D100", "@B_2#X7") through the register
    // map. `errorCode` is always 0: a reference without a row stays as written.
    std::string ReplaceRegisterNames(std::string_view text, int& errorCode) const;

    // ---- Read access for the converters of the project sections --------------------------------

    const std::vector<_RegisterMapInfo>& GetRegisterMap() const { return m_registerMap; }
    // Word and indirect address attributes: attribute name to the name messages show.
    const std::map<std::string, std::string, std::less<>>& GetWordTagNames() const { return m_wordTagNames; }
    // Bit address attributes.
    const std::map<std::string, std::string, std::less<>>& GetBitTagNames() const { return m_bitTagNames; }
    const std::set<std::string, std::less<>>& GetAddrLibNames() const { return m_addrLibNames; }

    // The suffix that marks a register's access type in target addresses: "_B", "_D" or nothing.
    static std::string_view TypeSuffix(int Type);

private:
    void AppendRegisterRow(const _RegisterMapInfo& info, bool checkDuplicate);

    pugi::xml_document m_convTableDoc; // PLCConverTable.xml, read again for every project
    // The PLC connections (type and driver) of the project of the conversion being prepared.
    std::vector<std::pair<std::string, std::string>> m_projectConnections;
    std::set<std::string, std::less<>> m_registerTypes;
    std::set<std::string, std::less<>> m_addrLibNames;
    std::vector<_RegisterMapInfo> m_registerMap;
    // Keyed by type and driver as a pair: two different protocols can never share a key.
    std::map<std::pair<std::string, std::string>, _PlcProtocolInfo> m_protocols;
    std::map<std::string, std::string, std::less<>> m_wordTagNames;
    std::map<std::string, std::string, std::less<>> m_bitTagNames;
};
