// The ZEK vocabulary: element names, attribute names, scale and meter type names, each a table of
// {id, keyword} pairs ended by {-1, null}. Keywords compare exactly, with case ("Arc" is a scale type,
// "arc" is not).
#pragma once

#include <cstdint>

struct KeywordEntry {
    int32_t id;
    const char* keyword;
};

// Element types; the id is an element's type everywhere in the library.
enum ElemType : int32_t {
    ELEM_ZEK = 0,
    ELEM_TEXT = 1,
    ELEM_RECT = 2,
    ELEM_CHORD = 3,
    ELEM_PIE = 4,
    ELEM_RNDRECT = 5,
    ELEM_ARC = 6,
    ELEM_ELLIPSE = 7,
    ELEM_CIRCLE = 8,
    ELEM_LINE = 9,
    ELEM_POLYLINE = 10,
    ELEM_POLYGON = 11,
    ELEM_PATH = 12, // 12..14 have keywords but no element class
    ELEM_DEFS = 13,
    ELEM_USE = 14,
    ELEM_G = 15,
    ELEM_STATUS = 16,
    ELEM_FRAME = 17,
    ELEM_SCALE = 18,
    ELEM_PATTERN = 19,
    ELEM_DRAWRGN = 20,
    ELEM_METER = 21,
    ELEM_NONE = 22,
};

enum AttrKeywordId : int32_t {
    ATTR_ID = 0,
    ATTR_TYPE = 1,
    ATTR_WIDTH = 2,
    ATTR_HEIGHT = 3,
    ATTR_LST_ROTATE = 4,
    ATTR_STYLE = 5,
    ATTR_CLR = 6,
    ATTR_LNSTYLE = 7,
    ATTR_LNWID = 8,
    ATTR_DR = 9,
    ATTR_FG = 10,
    ATTR_BG = 11,
    ATTR_CRD = 12,
    ATTR_FLAG = 13,
    ATTR_D = 14,
    ATTR_REF = 15,
    ATTR_ROLL = 16,
    ATTR_XMOVE = 17,
    ATTR_YMOVE = 18,
    ATTR_STX = 19,
    ATTR_SCID = 20,
    ATTR_HIDESC = 21,
    ATTR_MIN = 22,
    ATTR_MAX = 23,
    ATTR_SCTYPE = 24,
    ATTR_PIN = 25,
    ATTR_MTID = 26,
    ATTR_USC = 27,
    ATTR_UPIN = 28,
    ATTR_MTYPE = 29,
    ATTR_IMIN = 30,
    ATTR_IMAX = 31,
};

extern const KeywordEntry g_ElemKeywords[];
extern const KeywordEntry g_AttrKeywords[];
extern const KeywordEntry g_ScaleTypeKeywords[]; // value of "sctype"
extern const KeywordEntry g_MeterTypeKeywords[]; // value of "mtype"
// Names of values and flag bits; kept with the vocabulary, read by no operation of the library.
extern const KeywordEntry g_KindKeywords[];
extern const KeywordEntry g_FillKeywords[];
extern const KeywordEntry g_KeepFlagKeywords[];
extern const KeywordEntry g_LengthFlagKeywords[];
extern const KeywordEntry g_GraphFlagKeywords[];

// The keyword of the first entry with the id; null when the end entry comes first.
const char* FindKeywordById(const KeywordEntry* table, int32_t id);
// The id of the first entry whose keyword equals `keyword` exactly; -1 when the end entry comes first.
int32_t FindIdByKeyword(const KeywordEntry* table, const char* keyword);

// The attribute keyword of an id of g_AttrKeywords (never null for the ids above).
inline const char* AttrName(AttrKeywordId id) {
    return FindKeywordById(g_AttrKeywords, id);
}
