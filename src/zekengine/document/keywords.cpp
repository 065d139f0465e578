/*
 * Keyword tables map numeric ids to names: elements, attributes, scale and meter types, kinds,
 * fill styles and layout flags. Each table ends with a {-1, nullptr} row. Both lookups scan
 * linearly until that row, so -1 can never be a real id and every table must keep its terminator.
 * Matching is exact (ids by equality, keywords by case-sensitive strcmp), and the first matching
 * row wins.
 */
#include "document/keywords.h"

#include <cstring>

// Because lookup is case-sensitive, "arc" here and "Arc" in the type tables are different
// keywords.
const KeywordEntry g_ElemKeywords[] = {
    {ELEM_ZEK, "zek"},
    {ELEM_TEXT, "text"},
    {ELEM_RECT, "rect"},
    {ELEM_CHORD, "chord"},
    {ELEM_PIE, "pie"},
    {ELEM_RNDRECT, "rndrect"},
    {ELEM_ARC, "arc"},
    {ELEM_ELLIPSE, "ellipse"},
    {ELEM_CIRCLE, "circle"},
    {ELEM_LINE, "line"},
    {ELEM_POLYLINE, "polyline"},
    {ELEM_POLYGON, "polygon"},
    {ELEM_PATH, "path"},
    {ELEM_DEFS, "defs"},
    {ELEM_USE, "use"},
    {ELEM_G, "g"},
    {ELEM_STATUS, "status"},
    {ELEM_FRAME, "frame"},
    {ELEM_SCALE, "scale"},
    {ELEM_PATTERN, "pattern"},
    {ELEM_DRAWRGN, "drawrgn"},
    {ELEM_METER, "meter"},
    {-1, nullptr},
};

// An attribute name that is not listed here gives -1 from FindIdByKeyword.
const KeywordEntry g_AttrKeywords[] = {
    {ATTR_ID, "id"},
    {ATTR_TYPE, "type"},
    {ATTR_WIDTH, "width"},
    {ATTR_HEIGHT, "height"},
    {ATTR_LST_ROTATE, "lst_rotate"},
    {ATTR_STYLE, "style"},
    {ATTR_CLR, "clr"},
    {ATTR_LNSTYLE, "lnstyle"},
    {ATTR_LNWID, "lnwid"},
    {ATTR_DR, "dr"},
    {ATTR_FG, "fg"},
    {ATTR_BG, "bg"},
    {ATTR_CRD, "crd"},
    {ATTR_FLAG, "flag"},
    {ATTR_D, "d"},
    {ATTR_REF, "ref"},
    {ATTR_ROLL, "roll"},
    {ATTR_XMOVE, "xmove"},
    {ATTR_YMOVE, "ymove"},
    {ATTR_STX, "stx"},
    {ATTR_SCID, "scid"},
    {ATTR_HIDESC, "hidesc"},
    {ATTR_MIN, "min"},
    {ATTR_MAX, "max"},
    {ATTR_SCTYPE, "sctype"},
    {ATTR_PIN, "pin"},
    {ATTR_MTID, "mtid"},
    {ATTR_USC, "usc"},
    {ATTR_UPIN, "upin"},
    {ATTR_MTYPE, "mtype"},
    {ATTR_IMIN, "imin"},
    {ATTR_IMAX, "imax"},
    {-1, nullptr},
};

// Ids 0..5 in order; "round" and "Arc" have the same ids, 4 and 5, as in the meter table.
const KeywordEntry g_ScaleTypeKeywords[] = {
    {0, "vrtleft"}, {1, "vrtright"}, {2, "horizup"}, {3, "horizdn"}, {4, "round"}, {5, "Arc"}, {-1, nullptr},
};

// Ids 0..10 in order, the position of each row.
const KeywordEntry g_MeterTypeKeywords[] = {
    {0, "vert"}, {1, "vert3d"}, {2, "horz"},         {3, "horz3d"},     {4, "round"},   {5, "Arc"},
    {6, "pie"},  {7, "clock"},  {8, "roundUpgrade"}, {9, "pieUpgrade"}, {10, "sector"}, {-1, nullptr},
};

const KeywordEntry g_KindKeywords[] = {{0, "switch"}, {1, "meter"}, {2, "draw"}, {-1, nullptr}};

// The ids are not contiguous (0, 1, 3, 5), so FindKeywordById on 2 or 4 returns null.
const KeywordEntry g_FillKeywords[] = {
    {0, "Stoke"}, {1, "Fill No3D"}, {3, "Fill 3DUp"}, {5, "Fill 3DDown"}, {-1, nullptr}};

// Each flag is matched as a whole value, so a combination such as 0x1000 | 0x8000 finds no
// keyword; 0 names the absence of all these bits.
const KeywordEntry g_KeepFlagKeywords[] = {
    {0, "Not Keep"},         {0x1000, "Keep All"},     {0x8000, "Keep left"}, {0x10000, "Keep top"},
    {0x40000, "Keep right"}, {0x80000, "Keep bottom"}, {-1, nullptr},
};

const KeywordEntry g_LengthFlagKeywords[] = {
    {0, "Keep borders"}, {0x100000, "Keep length"}, {0x200000, "As ZEK"}, {-1, nullptr}};

// "As ZEK" has id 0 here but 0x200000 in the length table, so the id it yields depends on the
// table passed.
const KeywordEntry g_GraphFlagKeywords[] = {{0, "As ZEK"},
                                            {0x20000, "As graph"},
                                            {0x400000, "Keep length"},
                                            {0x800000, "Keep border"},
                                            {-1, nullptr}};

// An id with no row, including -1, gives null, because the loop stops at the terminator before
// comparing it.
const char* FindKeywordById(const KeywordEntry* table, int32_t id) {
    if (table == nullptr) {
        return nullptr;
    }
    for (const KeywordEntry* e = table; e->id != -1 && e->keyword != nullptr; ++e) {
        if (e->id == id) {
            return e->keyword;
        }
    }
    return nullptr;
}

// Returns -1 both for a null argument and for an unknown keyword, the same value that ends each
// table, so a caller cannot tell these cases apart.
int32_t FindIdByKeyword(const KeywordEntry* table, const char* keyword) {
    if (table == nullptr || keyword == nullptr) {
        return -1;
    }
    for (const KeywordEntry* e = table; e->id != -1 && e->keyword != nullptr; ++e) {
        if (std::strcmp(e->keyword, keyword) == 0) {
            return e->id;
        }
    }
    return -1;
}
