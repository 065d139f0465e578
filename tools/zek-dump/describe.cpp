/*
 * Turns one document element into a line of text: the kind's keyword, its quoted name when it has
 * one, then the fields of the attribute record for that element's type, each as name=value. The
 * text stays in the drawing's byte encoding; conversion to UTF-8 is left to the caller, which
 * converts the whole line.
 */
#include "describe.h"

#include "document/attr_text.h"
#include "document/docmeter.h"
#include "document/docshape.h"
#include "document/keywords.h"
#include "document/records.h"

#include <string_view>

namespace {

class Line {
public:
    // Starts with the bare kind; each Add puts a space before its pair, so the line never ends in
    // a space.
    explicit Line(std::string_view kind) : m_text(kind) {}
    Line& Add(std::string_view name, const std::string& value) {
        m_text += " ";
        m_text += name;
        m_text += "=";
        m_text += value;
        return *this;
    }
    Line& Int(std::string_view name, int32_t value) { return Add(name, FormatInt(value)); }
    Line& Quoted(std::string_view name, const std::string& value) { return Add(name, "\"" + value + "\""); }
    std::string Text() const { return m_text; }

private:
    std::string m_text;
};

// Words are joined by single spaces. A 'u' at position i of `formats` prints word i unsigned; any
// other letter, or a null `formats`, prints it signed. A non-null `formats` must have at least
// `count` letters.
std::string Words(const int32_t* words, int count, const char* formats = nullptr) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i != 0 ? " " : "";
        text += formats != nullptr && formats[i] == 'u' ? FormatUInt(static_cast<uint32_t>(words[i]))
                                                        : FormatInt(words[i]);
    }
    return text;
}

// Ids the table lacks print as "?" in place of a keyword.
const char* Keyword(const KeywordEntry* table, int32_t id) {
    const char* keyword = FindKeywordById(table, id);
    return keyword != nullptr ? keyword : "?";
}

} // namespace

std::string DescribeElement(CZEKDocElm& elm) {
    const int32_t type = elm.GetType();
    Line line(Keyword(g_ElemKeywords, type));
    if (*elm.GetName() != '\0') {
        line.Quoted("id", elm.GetName());
    }
    // Zeroed so that fields the record leaves unset read as zero; when no record is read, the line
    // keeps only the kind and name.
    unsigned char record[kMaxAttrSize] = {};
    if (!elm.GetAttr(record)) {
        return line.Text();
    }
    switch (type) {
    case ELEM_ZEK: {
        const auto r = ReadRecord<RootAttr>(record);
        line.Int("type", r.type)
            .Int("width", r.width)
            .Int("height", r.height)
            .Int("lst_rotate", r.lst_rotate);
        break;
    }
    case ELEM_STATUS:
        line.Int("stx", ReadRecord<StatusAttr>(record).stx);
        break;
    case ELEM_DRAWRGN: {
        const auto r = ReadRecord<DrawRgnAttr>(record);
        const int32_t crd[4] = {r.left, r.top, r.right, r.bottom};
        line.Add("style", FormatHex(static_cast<uint32_t>(r.style))).Quoted("crd", Words(crd, 4));
        line.Add("flag", FormatHex(r.flag));
        break;
    }
    case ELEM_SCALE: {
        const auto r = ReadRecord<ScaleAttr>(record);
        // The coordinate count follows the scale type: types up to 3 give 4 words, type 4 gives 5,
        // and any other type gives 7.
        const int words = r.sctype <= 3 ? 4 : r.sctype == 4 ? 5 : 7;
        line.Add("scid", FormatUInt(r.scid)).Int("hidesc", r.hidesc);
        line.Add("sctype", Keyword(g_ScaleTypeKeywords, r.sctype)).Add("style", FormatHex(r.style));
        line.Int("max", r.max).Int("min", r.min).Int("pin", r.pin).Quoted("crd", Words(r.crd, words));
        break;
    }
    case ELEM_METER: {
        const auto r = ReadRecord<MeterAttr>(record);
        const MeterFamily family = MeterFamilyOf(r.mtype);
        // Rect meters show 4 signed words; circle meters show 7 and all others 9, with the third
        // word printed unsigned.
        const int words = family == MeterFamily::Rect ? 4 : family == MeterFamily::Circle ? 7 : 9;
        line.Add("mtid", FormatUInt(r.mtid)).Int("usc", r.usc).Int("upin", r.upin);
        line.Add("mtype", Keyword(g_MeterTypeKeywords, r.mtype)).Int("imin", r.imin).Int("imax", r.imax);
        line.Quoted("crd", Words(r.crd, words, family == MeterFamily::Rect ? "dddd" : "ddudddddd"));
        line.Add("flag", FormatHex(r.flag));
        break;
    }
    default:
        // Any other type is described as a shape only when the element is a CZEKDocShape;
        // otherwise the line keeps only the kind and name.
        if (auto* shape = dynamic_cast<CZEKDocShape*>(&elm)) {
            const auto r = ReadRecord<ShapeAttr>(record);
            std::string crd;
            shape->FormatCrd(crd);
            line.Add("style", FormatHex(r.style)).Int("dr", r.dr);
            line.Quoted("fg", FormatColorText(r.fg)).Quoted("bg", FormatColorText(r.bg));
            line.Quoted("clr", FormatColorText(r.clr)).Int("lnstyle", r.lnstyle).Int("lnwid", r.lnwid);
            line.Quoted("crd", crd).Quoted("text", r.text).Add("flag", FormatHex(r.flag));
        }
        break;
    }
    return line.Text();
}
