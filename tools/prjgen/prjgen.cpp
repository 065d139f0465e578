/*
 * Writes a synthetic project to disk. GenerateMavoProject checks the options and creates the
 * screens and G_Picture/G_bmplib folders. It then writes one screen file per screen, the project
 * file that lists those screens, the picture files with their index, and the font library, in that
 * order, stopping at the first file that fails. Screen text is built in one Out buffer, cleared
 * before each screen and again for the project file; Part, Group and the script writers only
 * append to it. Every coordinate, address and name comes from part and screen numbers by fixed
 * arithmetic, so the same options give the same bytes.
 */
#include "prjgen.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Appends without any formatting library: the generator stays as fast as the disk.
class Out {
public:
    // The overloads take text, integers and single bytes; an int is widened and printed through
    // the long long overload, so both print in decimal without padding.
    Out& operator<<(std::string_view text) {
        m_text.append(text);
        return *this;
    }
    Out& operator<<(long long value) {
        m_text.append(std::to_string(value));
        return *this;
    }
    Out& operator<<(int value) { return *this << static_cast<long long>(value); }
    Out& operator<<(char c) {
        m_text.push_back(c);
        return *this;
    }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

// Creates or truncates `file`. The stream's state is checked once, after close, so a failure to
// open, write or flush ends in the same message, which carries the path but no system reason.
bool WriteFile(const fs::path& file, std::string_view bytes, std::string& error) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// The part kinds of a generated screen, in the order they repeat. Each has the nodes a real part of that
// kind carries, so that the reader and the converters meet realistic attribute counts.
enum class Kind {
    // The enumerators' order must match kKinds, because TypeName indexes that table by the
    // enumerator's value.
    BitSwitch,
    Lamp,
    Numeric,
    WordSwitch,
    Text,
    Rect,
    Circle,
    Line,
    Polygon,
    Trend,
    Bar,
    Alarm
};
struct KindName {
    Kind kind;
    std::string_view type;
};
// Listed in Kind's order: entry i names enumerator i, and the screen loop takes part n's kind from
// entry n % 12.
constexpr KindName kKinds[] = {
    {Kind::BitSwitch, "BitSwitch"},   {Kind::Lamp, "IndicatorLamp"}, {Kind::Numeric, "Numeric"},
    {Kind::WordSwitch, "WordSwitch"}, {Kind::Text, "Text"},          {Kind::Rect, "Rect"},
    {Kind::Circle, "Circle"},         {Kind::Line, "Line"},          {Kind::Polygon, "Polygon"},
    {Kind::Trend, "TrendGraph"},      {Kind::Bar, "BarGraph"},       {Kind::Alarm, "AlarmTable"}};

std::string_view TypeName(Kind kind) {
    return kKinds[static_cast<int>(kind)].type;
}

// Places parts in an 80 by 40 box using arithmetic on n alone; for n = 20, x = 740 % 700 = 40 and
// y = 1060 % 400 = 260, giving Area="40 260 120 300".
void Area(Out& o, int n) {
    const int x = (n * 37) % 700;
    const int y = (n * 53) % 400;
    o << " Area=\"" << x << ' ' << y << ' ' << x + 80 << ' ' << y + 40 << '"';
}

// `indent` goes before the tag, and `text` is written as it stands, unescaped, so it must hold no
// quote or ampersand.
void Label(Out& o, const char* indent, int status, std::string_view text) {
    o << indent << "<Label Status=\"" << status << "\" Text=\"" << text
      << "\" CharSize=\"8 16\" FrnColor=\"0\" BgColor=\"16777215\" Bold=\"0\" Pattern=\"0\" LaIndexID=\"-1\""
         " LaFrnColor=\"0\"/>\n";
}

// The first system word register that the shipped register table does not map.
constexpr int kFirstUnmappedRegister = 3000;

// The address of the n-th part of a screen when it shows or sets a word: a data register, or the system
// register `systemRegister` when that is not negative.
void WordAddr(Out& o, int n, int systemRegister) {
    // Data registers wrap at 8192, so part 8200 reads D8; system register 2 becomes HSW3002.
    if (systemRegister < 0)
        o << 'D' << n % 8192;
    else
        o << "HSW" << kFirstUnmappedRegister + systemRegister;
}

// Writes one PartInfo element at `indent`, its General line one tab deeper, then the kind's
// extension, labels or channels. With `sameName` every part is named "Copied", otherwise for
// example "Numeric_2". Only the Numeric, WordSwitch and Bar cases use `systemRegister`.
void Part(Out& o, const char* indent, Kind kind, int n, bool sameName, int systemRegister = -1) {
    const std::string in(indent);
    const std::string in2 = in + '\t';
    o << in << "<PartInfo PartType=\"" << TypeName(kind) << "\" PartName=\"";
    if (sameName)
        o << "Copied";
    else
        o << TypeName(kind) << '_' << n;
    o << "\">\n";
    o << in2 << "<General";
    // Circle, Line and Polygon write their own geometry in place of an Area.
    switch (kind) {
    case Kind::BitSwitch:
    case Kind::Lamp:
        Area(o, n);
        o << " BitAddr=\"M" << n % 4096 << "\" SwitchType=\"1\" BmpIndex=\"-1\" FigureFile=\"\" Desc=\"\""
          << " Flicker=\"0\" ShowBorder=\"1\" BorderColor=\"0\" Transparent=\"0\"/>\n";
        o << in2
          << "<Extension Buzzer=\"1\" TouchState=\"0\" Password=\"0\" Notify=\"0\" NotifyAddr=\"\"/>\n";
        Label(o, in2.c_str(), 0, "OFF");
        Label(o, in2.c_str(), 1, "ON");
        break;
    case Kind::Numeric:
    case Kind::WordSwitch:
        Area(o, n);
        o << " WordAddr=\"";
        WordAddr(o, n, systemRegister);
        o << "\" DataFormat=\"0\" IntDigits=\"5\" DecDigits=\"0\""
          << " DataLimit=\"0 32767\" KbdScreen=\"1000\" Align=\"1\" FrnColor=\"0\" BgColor=\"16777215\"/>\n";
        o << in2
          << "<Extension Buzzer=\"1\" TouchState=\"1\" Password=\"0\" Notify=\"0\" NotifyAddr=\"\"/>\n";
        Label(o, in2.c_str(), 0, "Value");
        break;
    case Kind::Text:
        Area(o, n);
        o << " Align=\"0\" Transparent=\"1\"/>\n";
        Label(o, in2.c_str(), 0, "Generated text 文本");
        break;
    case Kind::Rect:
        Area(o, n);
        o << " LineColor=\"0\" LineWidth=\"1\" LineType=\"0\" FillColor=\"12632256\" Pattern=\"1\"/>\n";
        break;
    case Kind::Circle:
        o << " Center=\"" << 100 + n % 500 << ' ' << 100 + n % 300 << "\" Rx=\"30\" Ry=\"20\""
          << " LineColor=\"0\" LineWidth=\"1\" FillColor=\"255\" Pattern=\"1\"/>\n";
        break;
    case Kind::Line:
        o << " StartPt=\"" << n % 600 << " 10\" EndPt=\"" << n % 600 + 100 << " 90\" LineColor=\"0\""
          << " LineWidth=\"2\" LineType=\"0\"/>\n";
        break;
    case Kind::Polygon:
        o << " PtArray=\"4 10 10 " << 10 + n % 90 << " 10 " << 10 + n % 90 << " 80 10 80\" LineColor=\"0\""
          << " FillColor=\"65280\" Pattern=\"1\"/>\n";
        break;
    case Kind::Trend:
        Area(o, n);
        o << " SampleCycle=\"1\" PointCount=\"100\" XLimit=\"0 100\" YLimit=\"0 1120403456\" "
             "GridColor=\"0\"/>\n";
        // Three channels on D1000 to D1002; their line colours are 255 shifted by 0, 8 and 16
        // bits, which gives 255, 65280 and 16711680.
        for (int c = 0; c < 3; ++c) {
            o << in2 << "<Channel Use=\"1\" Status=\"0\" LineColor=\"" << (255 << (8 * c))
              << "\" LineType=\"0\""
              << " LineWidth=\"1\" WordAddr=\"D" << 1000 + c << "\"/>\n";
        }
        break;
    case Kind::Bar:
        Area(o, n);
        o << " WordAddr=\"";
        WordAddr(o, n, systemRegister);
        o << "\" DataFormat=\"0\" DataLimit=\"0 100\" Direction=\"0\""
          << " BarColor=\"255\" BgColor=\"16777215\"/>\n";
        break;
    case Kind::Alarm:
        Area(o, n);
        o << " RowCount=\"10\" ShowFeild=\"1,2,3,\" FrnColor=\"0\" BgColor=\"16777215\"/>\n";
        Label(o, in2.c_str(), 0, "Alarm");
        break;
    }
    o << in << "</PartInfo>\n";
}

// A group of four members, the last two inside a nested group.
void Group(Out& o, int screen, int g, int& n, bool sameNames) {
    // Appends four parts numbered from `n` and leaves `n` past them, so the caller's count
    // includes group members. Group names stay unique per screen and group whatever `sameNames`
    // says.
    o << "\t<PartInfo PartType=\"GroupPart\" PartName=\"Group_" << screen << '_' << g << "\">\n";
    Part(o, "\t\t", Kind::Rect, n++, sameNames);
    Part(o, "\t\t", Kind::Text, n++, sameNames);
    o << "\t\t<PartInfo PartType=\"GroupPart\" PartName=\"Inner_" << screen << '_' << g << "\">\n";
    Part(o, "\t\t\t", Kind::Circle, n++, sameNames);
    Part(o, "\t\t\t", Kind::Line, n++, sameNames);
    o << "\t\t</PartInfo>\n";
    o << "\t</PartInfo>\n";
}

// The open and close actions share one register per screen, wrapping every 50 screens, so screen
// 57 uses HSW107. The timer and trigger use D and M registers numbered by the screen.
void Script(Out& o, int screen) {
    o << "\t<Script>\n"
      << "\t\t<InitialAction>@W_HSW" << 100 + screen % 50 << " = 1;</InitialAction>\n"
      << "\t\t<CloseAction>@W_HSW" << 100 + screen % 50 << " = 0;</CloseAction>\n"
      << "\t\t<TimerAction>\n\t\t\t<Timer Interval=\"500\">@W_D" << screen << " = @W_D" << screen
      << " + 1;</Timer>\n\t\t</TimerAction>\n"
      << "\t\t<TrigAction>\n\t\t\t<Trigger Action=\"1\" BitAddr=\"M" << screen
      << "\">@B_HSX12.3 = 1;</Trigger>\n\t\t</TrigAction>\n"
      << "\t</Script>\n";
}

// The project's initial script: each line sets a system register (the register table maps it to one of
// another length) from a parameter register of the panel (which the target keeps under another name).
void ProjectScript(Out& o, int lines) {
    o << "\t<Script>\n\t\t<InitialAction>";
    for (int i = 0; i < lines; ++i) {
        if (i % 2 == 0)
            o << "@W_HSW" << i % 16 << " = @W_HPW0 + " << i << ";\n";
        else
            o << "@B_HSX" << i % 7 << '.' << i % 16 << " = @W_HPX0." << i % 16 << ";\n";
    }
    o << "</InitialAction>\n\t</Script>\n";
}

void PutLe32(std::string& out, std::int32_t value) {
    // Going through uint32_t keeps the shifts well defined for negative values; -12 is written as
    // the bytes F4 FF FF FF, least significant first.
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    }
}

std::string FontLibrary() {
    // The library is a 32-bit count followed by that many 96-byte records. Each record holds an
    // index, a 32-byte NUL-padded face name, five 32-bit fields, eight fixed bytes and the name
    // again, so four records make 388 bytes.
    constexpr int kFonts = 4;
    std::string bytes;
    PutLe32(bytes, kFonts);
    for (int i = 0; i < kFonts; ++i) {
        std::string record;
        PutLe32(record, i);
        std::string name = "SimSun";
        name.resize(32, '\0');
        record += name;
        // The negative heights grow by 4 per record: -12, -16, -20, -24.
        PutLe32(record, -(12 + 4 * i)); // height
        PutLe32(record, 0);             // width
        PutLe32(record, 0);             // escapement
        PutLe32(record, 0);             // orientation
        PutLe32(record, 400);           // weight
        record += std::string("\0\0\0\x86\0\0\0\0", 8);
        record += name;
        bytes += record;
    }
    return bytes;
}

std::string Upper(std::string text) {
    // Only ASCII letters change; other bytes, including those of multibyte characters, stay as
    // they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void PutLe16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// A 24-bit Windows bitmap of side x side pixels whose colours depend on `seed`.
std::string Bitmap(int side, int seed) {
    // Rows are padded to a multiple of four bytes as BMP requires: side 5 needs 15 bytes and gets
    // 16, while side 16 keeps 48. The 54 bytes before the pixels are the 14-byte file header and
    // the 40-byte info header.
    const int rowBytes = (side * 3 + 3) / 4 * 4;
    std::string bytes = "BM";
    PutLe32(bytes, 54 + rowBytes * side);
    PutLe32(bytes, 0);
    PutLe32(bytes, 54);
    PutLe32(bytes, 40);
    PutLe32(bytes, side);
    PutLe32(bytes, side);
    PutLe16(bytes, 1);
    PutLe16(bytes, 24);
    // The six remaining info-header fields are zero except the second, which holds the size of the
    // pixel data.
    for (int i = 0; i < 6; ++i)
        PutLe32(bytes, i == 1 ? rowBytes * side : 0);
    for (int y = 0; y < side; ++y) {
        std::string row(static_cast<std::size_t>(rowBytes), '\0');
        for (int x = 0; x < side; ++x) {
            // Pixels are stored blue, green, red. Each channel is a byte derived from x, y and
            // `seed`, so each picture index gives different colours.
            row[static_cast<std::size_t>(x) * 3] = static_cast<char>((x * 7 + seed) & 0xFF);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>((y * 5 + seed * 3) & 0xFF);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>((x ^ y ^ seed) & 0xFF);
        }
        bytes += row;
    }
    return bytes;
}

// The picture files and their index: each file listed `pictureUses` times, one state each, every other
// entry with a transparent colour.
bool PictureLibrary(const PrjGenOptions& options, std::string& error) {
    // Each bitmap is written before its index entries, so a failed write returns before the index
    // file exists. With no pictures the index is still written, with totals of zero.
    const fs::path library = options.outDir / "G_Picture" / "G_bmplib";
    Out o;
    o << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<G_Picture>\n\t<G_bmplib CurBmpTotal=\""
      << options.pictures * options.pictureUses << "\" AllBmpTotal=\""
      << options.pictures * options.pictureUses << "\">\n";
    int id = 0;
    for (int p = 0; p < options.pictures; ++p) {
        const std::string file = "pic" + std::to_string(p) + ".bmp";
        if (!WriteFile(library / file, Bitmap(options.pictureSide, p), error))
            return false;
        for (int use = 0; use < options.pictureUses; ++use) {
            // Ids run from 1 across all files, so with id % 2 the odd entries are transparent.
            // With `otherCase` only the listed name is upper case; the file on disk keeps lower
            // case.
            ++id;
            o << "\t\t<G_bmp nId=\"" << id << "\" nTotalStatus=\"1\" bTransparent=\"" << (id % 2)
              << "\" cTransColor=\"16777215\" szFilename=\"" << (options.otherCase ? Upper(file) : file)
              << "\" nWidth=\"" << options.pictureSide << "\" nHeigth=\"" << options.pictureSide << "\"/>\n";
        }
    }
    o << "\t</G_bmplib>\n</G_Picture>\n";
    return WriteFile(options.outDir / "G_Picture" / "G_Picture.xml", o.Text(), error);
}

} // namespace

int GeneratedScreenNo(int index) {
    // The shifts apply in turn: index 999 gives 1000, which becomes 1014; index 4985 gives 4986 +
    // 14 = 5000, which becomes 6000. Any number that reaches the second check has already passed
    // the first.
    int no = index + 1;
    if (no >= 1000) {
        no += 14; // 1000 to 1013
    }
    if (no >= 5000) {
        no += 1000; // 5000 to 5999
    }
    return no;
}

bool GenerateMavoProject(const PrjGenOptions& options, PrjGenResult& result, std::string& error) {
    // Each group takes four of the screen's parts, so 4 * groupsPerScreen must not exceed
    // partsPerScreen; the remaining parts are written loose before the groups.
    const int groupParts = 4 * options.groupsPerScreen;
    if (options.screens < 1 || options.partsPerScreen < 1 || options.groupsPerScreen < 0 ||
        groupParts > options.partsPerScreen || options.outDir.empty()) {
        error = "screens and parts must be at least 1, and the groups' 4 parts each must fit the parts";
        return false;
    }
    if (options.pictures < 0 || options.pictureUses < 1 || options.pictureSide < 1 ||
        options.pictureSide > 4096 || options.addresses < 0 || options.systemRegisters < 0 ||
        options.projectScriptLines < 0) {
        error = "pictures, addresses, system registers and script lines must not be negative, each picture "
                "used at least once, 1 to 4096 pixels a side";
        return false;
    }
    std::error_code ec;
    // The second folder is made only when the first succeeded, so `ec` holds the first failure.
    fs::create_directories(options.outDir / "screens", ec);
    if (!ec) {
        fs::create_directories(options.outDir / "G_Picture" / "G_bmplib", ec);
    }
    if (ec) {
        error = "cannot create " + options.outDir.string() + ": " + ec.message();
        return false;
    }
    // Reset before any screen is written, so after a failure `result` holds the counts of the
    // screens already written.
    result = PrjGenResult{};
    result.projectFile = options.outDir / (options.projectName + ".hmp");

    Out o;
    for (int s = 0; s < options.screens; ++s) {
        const int no = GeneratedScreenNo(s);
        o.Clear();
        o << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ScrInfo>\n";
        // With scriptEvery 10, the screens at indexes 0, 10, 20 and so on get a script; zero or a
        // negative value turns scripts off.
        if (options.scriptEvery > 0 && s % options.scriptEvery == 0) {
            Script(o, no);
        }
        int n = 0;
        int wordParts = 0;
        for (; n < options.partsPerScreen - groupParts; ++n) {
            // Loose parts cycle through all twelve kinds by n. Only Numeric, WordSwitch and Bar
            // count as word parts, and each takes the next system register in turn, wrapping at
            // systemRegisters: with 2 registers the word parts use 0, 1, 0, 1 and so on.
            const Kind kind = kKinds[static_cast<std::size_t>(n) % std::size(kKinds)].kind;
            const bool word = kind == Kind::Numeric || kind == Kind::WordSwitch || kind == Kind::Bar;
            const int systemRegister =
                word && options.systemRegisters > 0 ? wordParts++ % options.systemRegisters : -1;
            Part(o, "\t", kind, n, options.sameNames, systemRegister);
        }
        for (int g = 0; g < options.groupsPerScreen; ++g) {
            Group(o, no, g, n, options.sameNames);
        }
        o << "</ScrInfo>\n";
        // The screen file always has a lower-case extension; only the project file's listing
        // follows `otherCase`.
        if (!WriteFile(options.outDir / "screens" / (std::to_string(no) + ".hsc"), o.Text(), error)) {
            return false;
        }
        result.parts += n;
        // Counts only screen files; the project file, pictures and fonts are not included.
        result.bytes += static_cast<long long>(o.Text().size());
    }

    o.Clear();
    o << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<project Version=\"2.0\">\n"
      << "\t<HmiSet Type=\"MV-570\" Width=\"" << options.width << "\" Height=\"" << options.height
      << "\" StartScrNo=\"1\"/>\n"
      << "\t<PlcSet>\n\t\t<Connection>\n\t\t\t<PLC Type=\"KORVANET\" Station=\"0\"/>\n\t\t</Connection>\n"
      << "\t</PlcSet>\n\t<ScreenSet>\n";
    for (int s = 0; s < options.screens; ++s) {
        const int no = GeneratedScreenNo(s);
        o << "\t\t<ScreenInfo ScrnNo=\"" << no << "\" ScrnFile=\"" << no
          << (options.otherCase ? ".HSC" : ".hsc") << "\" ScrnName=\"Screen " << no << "\"/>\n";
    }
    o << "\t</ScreenSet>\n";
    if (options.projectScriptLines > 0)
        ProjectScript(o, options.projectScriptLines);
    if (options.addresses > 0) {
        // Register types that the simulator protocol of the shipped conversion table knows: the entries
        // convert without a report item each.
        o << "\t<AddressLib>\n";
        for (int a = 0; a < options.addresses; ++a)
            o << "\t\t<Address Index=\"" << a << "\" Name=\"Address_" << a << "\" AddrType=\""
              << (a % 2 == 0 ? "W\" TypeIndex=\"201" : "X\" TypeIndex=\"250") << "\" AddrVal=\"" << a % 8192
              << "\" ConnIndex=\"0\" StatNO=\"0\" BitVal=\"" << a % 16 << "\"/>\n";
        o << "\t</AddressLib>\n";
    }
    o << "</project>\n";
    if (!WriteFile(result.projectFile, o.Text(), error)) {
        return false;
    }
    // The picture files and index are written before the font library; a failure in either leaves
    // `error` set by that write.
    return PictureLibrary(options, error) && WriteFile(options.outDir / "Font.hft", FontLibrary(), error);
}
