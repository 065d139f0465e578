// Plain records shared by the source project reader, the target project model and the part conversion:
// screens, scripts and parts. Everything here owns its strings; all text is UTF-8.
#pragma once

#include "foundation/attrtext.h"
#include "foundation/flatmap.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The attributes of one node of a part (`General`, `Label001`, ...): attribute name to value text, ordered by
// name, and the nodes of one part: node key to its attributes, ordered by key. The transparent comparators
// let callers look names up by string_view or a literal without building a string.
//
// A converted part starts as a copy of its type's rule map, and the conversion rewrites the values in place,
// adding a node now and then: sorted vectors, which the next part of a screen is assigned into without
// allocating again.
using AttrMap = FlatMap<std::string, std::string>;
using NodeMap = FlatMap<std::string, AttrMap>;
// Source parts are read once and then only read: they keep the same content in sorted vectors whose texts
// live in the source project reader's text arena (AttrText), which a project of tens of thousands of parts
// loads several times faster and holds in a third of the memory. A source part record, and every copy of
// it, is valid as long as the reader that made it.
using MavoAttrMap = FlatMap<AttrText, AttrText>;
using MavoNodeMap = FlatMap<std::string, MavoAttrMap>;

// One screen of a screen list. An empty `ScrnFile` stands for a screen that shares the file of an earlier
// screen: it has no parts of its own.
struct _ScreenEntry {
    int ScrnNo = 0;
    std::string ScrnFile;
    std::string ScrnName;

    bool operator==(const _ScreenEntry&) const = default;
};

// One part of a source screen file, as read: its type, its name and the attributes of each child node.
struct _mavoPartInfo {
    std::string PartType;
    std::string PartName;
    MavoNodeMap Nodes;
};

// One converted part: built by the part lists, filled by the part conversion, written by the screen writer.
struct _qxPartInfo {
    std::string PartType;
    std::string PartName;
    std::string PartClassifyType;
    NodeMap Nodes;
};

struct _ScriptTimer {
    int Interval = 0;
    std::string Text;
};

struct _ScriptTrigger {
    int Action = 0;
    std::string BitAddr;
    std::string Text;
};

// The scripts of one screen. `ScriptFlag` is 1 as soon as the screen file has any script element, so that an
// empty `InitialAction` still makes a script record.
struct _ScriptInfo {
    int ScriptFlag = 0;
    std::string InitialAction;
    std::string CloseAction;
    std::vector<_ScriptTimer> Timers;
    std::vector<_ScriptTrigger> Triggers;
};

using PartList = std::vector<_mavoPartInfo>;
using GroupList = std::vector<PartList>;
using QxPartList = std::vector<_qxPartInfo>;
using QxGroupList = std::vector<QxPartList>;

// Keyed by `ScrnFile` exactly as the project file spells it (byte order of UTF-8, which is code point order).
using ScriptsByScreen = std::map<std::string, _ScriptInfo, std::less<>>;
using PartsByScreen = std::map<std::string, PartList, std::less<>>;
using GroupsByScreen = std::map<std::string, GroupList, std::less<>>;
using QxGroupsByScreen = std::map<std::string, QxGroupList, std::less<>>;
