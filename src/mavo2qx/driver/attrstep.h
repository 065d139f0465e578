// What the attribute mapping decides about one target attribute from names alone: the part type, the source
// part type, the node and the attribute. A project has tens of thousands of parts of a few dozen types, so
// these decisions are made once per type and attribute and kept as a mapping step; converting a part is
// then a lookup of its steps plus the work on the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// How the source value of a target attribute is read.
enum class _SourceRead : std::uint8_t {
    Fixed,        // the rule's text, whatever the source part holds
    Attribute,    // the source attribute; the fallback when the source node lacks it
    ShapePattern, // the fill pattern of a shape, from its general node (GetShapePatternValue)
};

// What stands in for a source attribute that the source node lacks.
enum class _SourceFallback : std::uint8_t {
    Text,       // the rule's text (often empty), fixed up like a value that was read
    TextAsIs,   // the rule's text, not fixed up
    ChannelUse, // "0" when the channel is in use, nothing otherwise
};

struct _SourceRule {
    _SourceRead Read = _SourceRead::Attribute;
    _SourceFallback Fallback = _SourceFallback::Text;
    bool Fix = false; // FixSourceAttrValue may change the value
    std::string Text;
    // Where the node and the attribute were found in the last source part read by the rule.
    mutable std::size_t NodeHint = 0;
    mutable std::size_t AttrHint = 0;
};

// What the mapping does with a non-empty source value before it stores it.
enum class _ValueRule : std::uint8_t {
    General,           // the rules every attribute passes (ConverAttrValue)
    KeyBoardRemark,    // always "1"
    DataFormat,        // the data-format code of the part
    ChannelDataFormat, // the data-format code of a channel
    MarkRange,         // a scale range text
    StartTime,         // the start time worked out for the part
    TimeSpan,          // one unit of a time span
    DiscRecordRange,   // a disc record graph's range
    RotatePicDesc,     // "RPic_" and what follows the last "_"
    BarDesc,           // "BG" becomes "BAR", then the general rules
    DownList,          // ConverDownListAttrValue
    XYGraph,           // ConverXYAttrValue
    Trend,             // ConverTrendAttrValue
};

// The general rules by attribute name; an address attribute passes the address converter instead.
enum class _GeneralRule : std::uint8_t {
    None,
    Address,
    BmpIndex,
    CharSize,
    DataFormatMZ,
    FigureFile,
    KbdScreen
};

// The node a mapped value is read from.
enum class _ReadNode : std::uint8_t {
    Source,  // the source node the mapping names
    General, // the general node
    Own,     // the source node of the same name as the target node (labels and channels)
};

// Where one target attribute's value comes from and what is done with it.
struct _AttrSource {
    int Mapped = 0; // as ApplyPartsMapping: 0 mapped, 1 keeps its template value, < 0 no source
    std::string SrcNode;
    std::string SrcAttr;
    _ReadNode ReadNode = _ReadNode::Source;
    _SourceRule Source;
    _ValueRule Value = _ValueRule::General;
    _GeneralRule General = _GeneralRule::None; // by name; whether it is an address is asked when used
    bool BmpIndex = false;                     // a picture number: stored even when empty
    bool FigureFile = false;                   // read and converted, but never stored
    bool KeyValue = false;                     // a word show state, taken from the part's states
    bool XYAddress = false;                    // an XY graph channel's word address
    bool XYUse = false;                        // an XY graph channel's use flag
    // Whether the attribute holds an address, and the sizes of the address converter's name tables that
    // answer was read with (the tables only grow, so a change of size is a change of content).
    mutable bool Address = false;
    mutable std::pair<std::size_t, std::size_t> AddressFrom{SIZE_MAX, SIZE_MAX};
};

// The step of one target attribute: whether it keeps its template value, whether a numeric part without
// a write address clears it, and its source for a part without and one with a shape pattern.
struct _AttrMappingStep {
    bool KeepsTemplate = false;
    bool WriteAddr = false;
    _AttrSource Source[2];
};
