// The report viewer used as a person uses it: the shipped page in headless Chromium over a small report
// written by hand and over a generated one of a few thousand items, driven by a table of actions (clicks,
// keys, typing, the filter and Expand/Collapse buttons, scrolling). After each action every row that can
// be scrolled into view is read back as it shows: its level, whether it is open, its colour as the browser
// paints it, its text with the search's highlights, and the count of its shown items. Skipped when no
// Chromium is installed.
#include "headlessbrowser.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kViewer = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx" / "HMI_Report";

// A row as the tests write it: two spaces a level below the first, then '+' for a closed row with items,
// '-' for an open one, '.' for a row without; the colour of its text ('r' red, 'b' blue, 'k' black, the
// colours of report.css for the three colours of data.js); its text, with each highlighted match in [];
// and the count of its shown items in parentheses.
const char* const kRowScript = R"js(
const rowText = (li) => {
  const colours = {'rgb(198, 40, 40)': 'r', 'rgb(21, 101, 192)': 'b', 'rgb(31, 41, 51)': 'k'};
  const open = li.getAttribute('aria-expanded');
  const span = li.querySelector('.text');
  let text = '';
  for (const n of span.childNodes) text += n.nodeName === 'MARK' ? '[' + n.textContent + ']' : n.textContent;
  const count = li.querySelector('.count');
  return '  '.repeat(Number(li.getAttribute('aria-level')) - 1) +
         (open === 'true' ? '-' : open === 'false' ? '+' : '.') +
         (colours[getComputedStyle(span).color] || '?') + ' ' + text +
         (count && !count.hidden ? ' (' + count.textContent + ')' : '');
};
const frame = () => new Promise((r) => requestAnimationFrame(r));
// Until a search waiting for the pause in typing has run, and the page has drawn what it did.
const settle = async () => {
  while (document.getElementById('tree').getAttribute('aria-busy') === 'true')
    await new Promise((r) => setTimeout(r, 10));
  await frame();
};
const bandTop = () => {
  const toolbar = document.getElementById('toolbar');
  return toolbar.hidden ? 0 : Math.max(0, toolbar.getBoundingClientRect().bottom);
};
// The rows drawn wholly between the toolbar and the bottom of the window, by their place in the page.
const inView = (rows) => {
  const top = bandTop();
  for (const li of document.querySelectorAll('#tree > li')) {
    const r = li.getBoundingClientRect();
    if (r.height > 0 && r.top >= top - 0.5 && r.bottom <= innerHeight + 0.5)
      rows.set(Math.round(r.top + scrollY), rowText(li));
  }
  return rows;
};
)js";

class CReportPageDriver {
public:
    CReportPageDriver(const fs::path& folder, int height, int width = 1024) {
        CHeadlessBrowser::Options options;
        options.program = CHeadlessBrowser::FindProgram();
        options.profile = folder / "profile";
        options.width = width;
        options.height = height;
        m_browser.emplace(options);
        m_browser->Open("file://" + (folder / "index.html").string());
    }
    CHeadlessBrowser& Browser() { return *m_browser; }

    // Every row the page lets the user scroll to, from the top of the page to its end.
    std::vector<std::string> AllRows() {
        return Strings(Run("await settle(); const saved = scrollY; const rows = new Map();"
                           "scrollTo(0, 0); await frame();"
                           "for (;;) {"
                           "  inView(rows);"
                           "  const before = scrollY;"
                           "  scrollBy(0, Math.max(32, innerHeight - bandTop() - 32)); await frame();"
                           "  if (scrollY === before) break;"
                           "}"
                           "scrollTo(0, saved); await frame();"
                           "return [...rows.entries()].sort((a, b) => a[0] - b[0]).map((e) => e[1]);"));
    }
    // The rows in view now.
    std::vector<std::string> RowsInView() {
        return Strings(Run("await settle(); return [...inView(new Map()).entries()]"
                           ".sort((a, b) => a[0] - b[0]).map((e) => e[1]);"));
    }
    // The row of the keyboard, when it is in view.
    std::string CurrentRow() {
        return Run("await settle(); const li = document.getElementById('tree-current');"
                   "if (!li) return 'none';"
                   "const r = li.getBoundingClientRect();"
                   "return r.top >= bandTop() - 0.5 && r.bottom <= innerHeight + 0.5 ? rowText(li) : 'out of "
                   "view';")
            .asString();
    }
    std::string EmptyText() {
        return Run("await settle(); const p = document.getElementById('empty');"
                   "return p.hidden ? '' : p.textContent;")
            .asString();
    }
    // A click on the row in view whose text is `text`.
    void ClickRow(const std::string& text) {
        const Json::Value at = Run("await settle(); const top = bandTop();"
                                   "for (const li of document.querySelectorAll('#tree > li')) {"
                                   "  const r = li.getBoundingClientRect();"
                                   "  if (li.querySelector('.text').textContent === " +
                                   Json::valueToQuotedString(text.c_str()) +
                                   " && r.top >= top && r.bottom <= innerHeight)"
                                   "    return [r.left + 60, r.top + r.height / 2];"
                                   "}"
                                   "return null;");
        ASSERT_TRUE(at.isArray()) << "no row " << text << " in view";
        m_browser->Click(at[0].asDouble(), at[1].asDouble());
    }
    // The strings that a script run in the page (a function body, with the helpers above) returns.
    std::vector<std::string> List(const std::string& body) { return Strings(Run(body)); }
    // What the search field holds, replaced by `text` typed key by key.
    void Search(const std::string& text) {
        m_browser->ClickOn("#search");
        const int held =
            static_cast<int>(Run("return document.getElementById('search').value.length;").asInt());
        for (int i = 0; i < held; ++i)
            m_browser->Key("Backspace");
        m_browser->Type(text);
    }

private:
    Json::Value Run(const std::string& body) {
        return m_browser->Eval(std::string("(async () => {") + kRowScript + body + "})()");
    }
    static std::vector<std::string> Strings(const Json::Value& list) {
        std::vector<std::string> out;
        for (const Json::Value& item : list)
            out.push_back(item.asString());
        return out;
    }

    std::optional<CHeadlessBrowser> m_browser;
};

// An action and the rows that show after it, or the text that says there are none.
struct Step {
    const char* what;
    std::function<void(CReportPageDriver&)> act;
    std::vector<std::string> rows;
    std::string empty;
};

class ReportPageActions : public ::testing::Test {
protected:
    void SetUp() override {
        if (CHeadlessBrowser::FindProgram().empty())
            GTEST_SKIP() << "no Chromium installed";
        char pattern[] = "/tmp/mavo2qx-report-actions-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        for (const char* file : {"index.html", "report.css", "report.js"})
            fs::copy_file(kViewer / file, dir_ / file);
        std::ofstream(dir_ / "lang.js") << "var reportLang = \"en\";\n";
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }
    void WriteData(const std::string& text) { std::ofstream(dir_ / "data.js", std::ios::binary) << text; }

    // Runs the steps in order on one page, each checked after its action.
    void RunSteps(CReportPageDriver& page, const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act(page);
            EXPECT_EQ(page.AllRows(), step.rows);
            EXPECT_EQ(page.EmptyText(), step.empty);
        }
    }

    fs::path dir_;
};

// A node of data.js in the export's form.
std::string Node(const char* colour, const std::string& text, const std::vector<std::string>& children) {
    std::string node = "{\"a_attr\":{\"style\":\"color:" + std::string(colour) + "\"},\"children\":";
    if (children.empty()) {
        node += "null";
    } else {
        node += "[";
        for (std::size_t i = 0; i < children.size(); ++i)
            node += (i ? "," : "") + children[i];
        node += "]";
    }
    return node + ",\"text\":" + Json::valueToQuotedString(text.c_str()) + "}";
}

std::string DataFile(const std::vector<std::string>& roots) {
    std::string text = "var data = [";
    for (std::size_t i = 0; i < roots.size(); ++i)
        text += (i ? ",\n" : "\n") + roots[i];
    return text + "\n]\n";
}

TEST_F(ReportPageActions, SmallReport) {
    WriteData(DataFile({
        Node("black", "Report of the conversion", {}),
        Node("red", "Screen 1 Main",
             {Node("red", "Lamp_1",
                   {Node("red", "Lamp_1: the blink mode is not converted", {}),
                    Node("black", "Lamp_1: converted as a bit lamp", {})}),
              Node("blue", "Label_2", {Node("blue", "Label_2: the font Song is replaced", {})})}),
        Node("blue", "Screen 2 Alarm",
             {Node("blue", "Alarm_1", {Node("blue", "Alarm_1: the sound is not converted", {})}),
              Node("black", "Lamp_3", {})}),
        Node("black", "Screen 10 Trend",
             {Node("black", "Trend_1", {Node("black", "Trend_1: converted\nwith 2 pens", {})})}),
    }));
    CReportPageDriver page(dir_, 768);
    const std::vector<std::string> closed = {
        ".k Report of the conversion",
        "+r Screen 1 Main (2 items)",
        "+b Screen 2 Alarm (2 items)",
        "+k Screen 10 Trend (1 item)",
    };
    const std::vector<std::string> screen1Open = {
        ".k Report of the conversion", "-r Screen 1 Main (2 items)",  "  +r Lamp_1 (2 items)",
        "  +b Label_2 (1 item)",       "+b Screen 2 Alarm (2 items)", "+k Screen 10 Trend (1 item)",
    };
    const std::vector<std::string> errors = {
        "-r Screen 1 Main (1 item)",
        "  -r Lamp_1 (1 item)",
        "    .r Lamp_1: the blink mode is not converted",
    };
    const std::vector<Step> steps = {
        {"opened", [](CReportPageDriver&) {}, closed, ""},
        {"a click on a closed row opens it", [](CReportPageDriver& p) { p.ClickRow("Screen 1 Main"); },
         screen1Open, ""},
        {"Down goes to the next row, Right opens it",
         [](CReportPageDriver& p) {
             p.Browser().Key("ArrowDown");
             p.Browser().Key("ArrowRight");
         },
         {
             ".k Report of the conversion",
             "-r Screen 1 Main (2 items)",
             "  -r Lamp_1 (2 items)",
             "    .r Lamp_1: the blink mode is not converted",
             "    .k Lamp_1: converted as a bit lamp",
             "  +b Label_2 (1 item)",
             "+b Screen 2 Alarm (2 items)",
             "+k Screen 10 Trend (1 item)",
         },
         ""},
        {"Left closes it again, Enter closes the row above",
         [](CReportPageDriver& p) {
             p.Browser().Key("ArrowLeft");
             p.Browser().Key("ArrowLeft");
             p.Browser().Key("Enter");
         },
         closed, ""},
        {"a search opens every row that matches, and what is below a match",
         [](CReportPageDriver& p) { p.Search("lamp"); },
         {
             "-r Screen 1 Main (1 item)",
             "  -r [Lamp]_1 (2 items)",
             "    .r [Lamp]_1: the blink mode is not converted",
             "    .k [Lamp]_1: converted as a bit [lamp]",
             "-b Screen 2 Alarm (1 item)",
             "  .k [Lamp]_3",
         },
         ""},
        {"Errors narrows the search to the red items",
         [](CReportPageDriver& p) { p.Browser().ClickOn("#filter-error"); },
         {
             "-r Screen 1 Main (1 item)",
             "  -r [Lamp]_1 (1 item)",
             "    .r [Lamp]_1: the blink mode is not converted",
         },
         ""},
        {"the search emptied leaves the filter", [](CReportPageDriver& p) { p.Search(""); }, errors, ""},
        {"Warnings",
         [](CReportPageDriver& p) { p.Browser().ClickOn("#filter-warning"); },
         {
             "-r Screen 1 Main (1 item)",
             "  -b Label_2 (1 item)",
             "    .b Label_2: the font Song is replaced",
             "-b Screen 2 Alarm (1 item)",
             "  -b Alarm_1 (1 item)",
             "    .b Alarm_1: the sound is not converted",
         },
         ""},
        {"All closes everything", [](CReportPageDriver& p) { p.Browser().ClickOn("#filter-all"); }, closed,
         ""},
        {"Expand all",
         [](CReportPageDriver& p) { p.Browser().ClickOn("#expand-all"); },
         {
             ".k Report of the conversion",
             "-r Screen 1 Main (2 items)",
             "  -r Lamp_1 (2 items)",
             "    .r Lamp_1: the blink mode is not converted",
             "    .k Lamp_1: converted as a bit lamp",
             "  -b Label_2 (1 item)",
             "    .b Label_2: the font Song is replaced",
             "-b Screen 2 Alarm (2 items)",
             "  -b Alarm_1 (1 item)",
             "    .b Alarm_1: the sound is not converted",
             "  .k Lamp_3",
             "-k Screen 10 Trend (1 item)",
             "  -k Trend_1 (1 item)",
             "    .k Trend_1: converted with 2 pens",
         },
         ""},
        {"Collapse all", [](CReportPageDriver& p) { p.Browser().ClickOn("#collapse-all"); }, closed, ""},
        {"a search in capitals and with spaces around it",
         [](CReportPageDriver& p) { p.Search(" SCREEN 1 "); },
         {
             "-r [Screen 1] Main (2 items)",
             "  -r Lamp_1 (2 items)",
             "    .r Lamp_1: the blink mode is not converted",
             "    .k Lamp_1: converted as a bit lamp",
             "  -b Label_2 (1 item)",
             "    .b Label_2: the font Song is replaced",
             "-k [Screen 1]0 Trend (1 item)",
             "  -k Trend_1 (1 item)",
             "    .k Trend_1: converted with 2 pens",
         },
         ""},
        {"a search across a line break of a caption, which the row shows as a space",
         [](CReportPageDriver& p) { p.Search("converted with"); },
         {
             "-k Screen 10 Trend (1 item)",
             "  -k Trend_1 (1 item)",
             "    .k Trend_1: [converted with] 2 pens",
         },
         ""},
        {"a search that nothing matches",
         [](CReportPageDriver& p) { p.Search("zzz"); },
         {},
         "Nothing in the report matches."},
    };
    RunSteps(page, steps);
}

// A caption longer than the window ends in an ellipsis in its row, and shows whole in the row's tooltip and,
// wrapped over more lines, in the keyboard's row and in every row of a printed report.
TEST_F(ReportPageActions, LongCaptionsShowWholeInTheTooltipTheKeyboardsRowAndOnPaper) {
    std::string longText = "Part_7:";
    for (int i = 0; i < 40; ++i)
        longText += " the property " + std::to_string(i) + " is not converted;";
    WriteData(DataFile({
        Node("red", "Screen 1 Main", {Node("red", longText, {}), Node("black", "Lamp_1: converted", {})}),
        Node("black", "Screen 2 Alarm", {Node("black", "Alarm_1", {})}),
    }));
    CReportPageDriver page(dir_, 768);
    page.Browser().ClickOn("#expand-all");
    // Per row, from the top down: its text, whether the caption is cut, whether the row is taller than one
    // line, and whether its tooltip holds the caption whole.
    const auto shown = [&page]() {
        return page.List("return [...document.querySelectorAll('#tree > li')]"
                         "  .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)"
                         "  .map((li) => {"
                         "  const span = li.querySelector('.text');"
                         "  return span.textContent.slice(0, 14) +"
                         "         (span.scrollWidth > span.clientWidth ? ' cut' : ' whole') +"
                         "         (li.getBoundingClientRect().height > 40 ? ' tall' : ' one line') +"
                         "         (li.title === span.textContent ? ' tooltip' : ' no tooltip');"
                         "});");
    };
    const std::vector<std::string> onScreen = {
        "Screen 1 Main whole one line tooltip", "Part_7: the pr cut one line tooltip",
        "Lamp_1: conver whole one line tooltip", "Screen 2 Alarm whole one line tooltip",
        "Alarm_1 whole one line tooltip"};
    EXPECT_EQ(shown(), onScreen);

    page.ClickRow(longText);
    EXPECT_EQ(page.CurrentRow(), "  .r " + longText);
    std::vector<std::string> clicked = onScreen;
    clicked[1] = "Part_7: the pr whole tall tooltip";
    EXPECT_EQ(shown(), clicked);
    // Another row taken, the first is one line again.
    page.Browser().Key("ArrowDown");
    EXPECT_EQ(page.CurrentRow(), "  .k Lamp_1: converted");
    page.Browser().Key("ArrowUp");
    page.Browser().Key("ArrowUp");
    EXPECT_EQ(page.CurrentRow(), "-r Screen 1 Main (2 items)");
    EXPECT_EQ(shown(), onScreen);

    // Printed: the browser tells the page before it lays the report out for paper.
    page.Browser().Eval("window.dispatchEvent(new Event('beforeprint')); true");
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "Screen 1 Main whole one line tooltip", "Part_7: the pr whole tall tooltip",
                           "Lamp_1: conver whole one line tooltip", "Screen 2 Alarm whole one line tooltip",
                           "Alarm_1 whole one line tooltip"}));
    page.Browser().Eval("window.dispatchEvent(new Event('afterprint')); true");
    EXPECT_EQ(shown(), onScreen);
}

// In a narrow window, a long row that is clicked, or reached by the keyboard, covers no other row: at the
// middle of each row in view is that row, and a click on a group heading below it lands on the heading.
TEST_F(ReportPageActions, ALongRowInANarrowWindowCoversNoOtherRow) {
    const std::string longText =
        "PLC 1: the protocol of the connection, its station number 3, its baud rate 187500 and its "
        "parity are not supported by the new panel and were set to the defaults of the panel; check the "
        "wiring and the settings of the PLC before the project is downloaded";
    WriteData(DataFile({
        Node("red", "PLC connections",
             {Node("red", longText, {}), Node("black", "PLC 2: converted as Modbus RTU", {})}),
        Node("blue", "System settings",
             {Node("black", "Password grade 1: converted", {}),
              Node("blue", "Screen saver: the time is not supported", {})}),
        Node("black", "Screen 1 Main", {Node("black", "Lamp_1: converted", {})}),
    }));
    CReportPageDriver page(dir_, 768, 600);
    page.Browser().ClickOn("#expand-all");
    // Per row in view, in order: the start of its text, and whether the point in its middle is its own.
    const auto hits = [&page]() {
        return page.List(
            "const top = bandTop();"
            "return [...document.querySelectorAll('#tree > li')]"
            "  .filter((li) => { const r = li.getBoundingClientRect();"
            "                    return r.top >= top && r.bottom <= innerHeight; })"
            "  .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)"
            "  .map((li) => { const r = li.getBoundingClientRect();"
            "    const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);"
            "    const hit = at && at.closest('li');"
            "    return li.querySelector('.text').textContent.slice(0, 15) + ': ' +"
            "           (hit === li ? 'its own' : hit ? 'covered by ' + hit.querySelector('.text')"
            "            .textContent.slice(0, 15) : 'nothing'); });");
    };
    const std::vector<std::string> all = {"PLC connections: its own", "PLC 1: the prot: its own",
                                          "PLC 2: converte: its own", "System settings: its own",
                                          "Password grade : its own", "Screen saver: t: its own",
                                          "Screen 1 Main: its own",   "Lamp_1: convert: its own"};
    ASSERT_EQ(hits(), all);

    page.ClickRow(longText);
    EXPECT_EQ(page.CurrentRow(), "  .r " + longText);
    EXPECT_EQ(hits(), all);
    page.Browser().Key("ArrowDown");
    EXPECT_EQ(page.CurrentRow(), "  .k PLC 2: converted as Modbus RTU");
    page.Browser().Key("ArrowUp");
    EXPECT_EQ(page.CurrentRow(), "  .r " + longText);
    EXPECT_EQ(hits(), all);

    page.ClickRow("System settings");
    EXPECT_EQ(page.AllRows(), (std::vector<std::string>{
                                  "-r PLC connections (2 items)",
                                  "  .r " + longText,
                                  "  .k PLC 2: converted as Modbus RTU",
                                  "+b System settings (2 items)",
                                  "-k Screen 1 Main (1 item)",
                                  "  .k Lamp_1: converted",
                              }));
}

// A report of long findings in a window as narrow as a phone's: most captions end in an ellipsis.
class NarrowWindow : public ReportPageActions {
protected:
    static constexpr int kWidth = 390;
    static constexpr int kHeight = 844;

    const std::string plc1_ =
        "PLC 1: the protocol of the connection, its station number 3, its baud rate 187500 and its parity "
        "are not supported by the new panel; the address K3 was not recognised and was set to the default";
    const std::string plc3_ = "PLC 3: the timeout of 3000 ms and the retry count are kept, but the register "
                              "LW100 was not recognised by the target model";
    const std::string early_ = "Recognised as a bit lamp: Lamp_1, with its blink mode and its colours";
    const std::string trend_ = "Trend_3: the pen colours are kept; the sampling address D200 was not "
                               "recognised and the pen is left empty";
    const std::string lamp_ = "指示灯_1：闪烁方式未转换，宋体字体已替换为屏的默认字体，字号、颜色和位置保留，"
                              "地址 M12 无法识别";

    void SetUp() override {
        ReportPageActions::SetUp();
        if (IsSkipped())
            return;
        WriteData(DataFile({
            Node("black", "Report of the conversion", {}),
            Node("red", "PLC connections",
                 {Node("red", plc1_, {}), Node("black", "PLC 2: converted as Modbus RTU", {}),
                  Node("blue", plc3_, {})}),
            Node("blue", "Screen 1 Main",
                 {Node("black", early_, {}), Node("blue", trend_, {}), Node("blue", lamp_, {})}),
            Node("black", "Screen 2 Alarm", {Node("black", "Alarm_1: converted", {})}),
        }));
    }
};

// What shows of the keyboard's row: its text, whether the browser cuts it (the text wider than its box or
// ended in an ellipsis), whether it is taller than one row, whether it lies whole between the toolbar and
// the bottom of the window, and whether the rows in view follow one another without a gap or an overlap.
const char* const kCurrentRowScript =
    "await settle(); const li = document.getElementById('tree-current');"
    "if (!li) return ['none'];"
    "const span = li.querySelector('.text');"
    "const r = li.getBoundingClientRect();"
    "const cut = span.scrollWidth > span.clientWidth || getComputedStyle(span).textOverflow === 'ellipsis' &&"
    "            getComputedStyle(span).whiteSpace === 'pre';"
    "const rows = [...document.querySelectorAll('#tree > li')].map((e) => e.getBoundingClientRect())"
    "  .filter((b) => b.bottom > bandTop() && b.top < innerHeight).sort((a, b) => a.top - b.top);"
    "let joined = true;"
    "for (let i = 1; i < rows.length; i++) joined = joined && Math.abs(rows[i].top - rows[i - 1].bottom) < "
    "0.5;"
    "return [span.textContent, cut ? 'cut' : 'whole', r.height > 40 ? 'tall' : 'one line',"
    "        r.top >= bandTop() - 0.5 && r.bottom <= innerHeight + 0.5 ? 'in view' : 'out of view',"
    "        joined ? 'rows joined' : 'rows apart'];";

// The row taken, by a tap or by the keys, shows its whole caption over as many lines as it needs, in view;
// the rows below it move down rather than lie under it.
TEST_F(NarrowWindow, TheKeyboardsRowShowsItsWholeText) {
    CReportPageDriver page(dir_, kHeight, kWidth);
    page.Browser().ClickOn("#expand-all");
    struct Case {
        const char* what;
        std::function<void(CReportPageDriver&)> act;
        const std::string& text;
    };
    const Case cases[] = {
        {"tapped", [this](CReportPageDriver& p) { p.ClickRow(plc1_); }, plc1_},
        {"two rows down by the keys",
         [](CReportPageDriver& p) {
             p.Browser().Key("ArrowDown");
             p.Browser().Key("ArrowDown");
         },
         plc3_},
        {"the next group's by the keys",
         [](CReportPageDriver& p) {
             p.Browser().Key("ArrowDown");
             p.Browser().Key("ArrowDown");
             p.Browser().Key("ArrowDown");
         },
         trend_},
        {"a caption without spaces, tapped", [this](CReportPageDriver& p) { p.ClickRow(lamp_); }, lamp_},
        {"back up by the keys",
         [](CReportPageDriver& p) {
             p.Browser().Key("Home");
             p.Browser().Key("ArrowDown");
             p.Browser().Key("ArrowDown");
         },
         plc1_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(page);
        EXPECT_EQ(page.List(kCurrentRowScript),
                  (std::vector<std::string>{c.text, "whole", "tall", "in view", "rows joined"}));
    }
    // Every row is still there, once, in its order.
    EXPECT_EQ(page.AllRows(), (std::vector<std::string>{
                                  ".k Report of the conversion",
                                  "-r PLC connections (3 items)",
                                  "  .r " + plc1_,
                                  "  .k PLC 2: converted as Modbus RTU",
                                  "  .b " + plc3_,
                                  "-b Screen 1 Main (3 items)",
                                  "  .k " + early_,
                                  "  .b " + trend_,
                                  "  .b " + lamp_,
                                  "-k Screen 2 Alarm (1 item)",
                                  "  .k Alarm_1: converted",
                              }));
}

// Every match of a search shows in its row, also where it lies past the end of the row's line, and the row
// taken then shows it among its whole text.
TEST_F(NarrowWindow, EveryMatchShows) {
    CReportPageDriver page(dir_, kHeight, kWidth);
    // Per row in view with a match, from the top down: the start of its caption, and whether its first match
    // lies whole inside the caption's box, the row and the window below the toolbar.
    const std::string matches =
        "await settle(); const top = bandTop();"
        "const inside = (a, b) => a.left >= b.left - 0.5 && a.right <= b.right + 0.5 &&"
        "                         a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;"
        "const view = {left: 0, right: innerWidth, top: top, bottom: innerHeight};"
        "return [...document.querySelectorAll('#tree > li')]"
        "  .filter((li) => li.querySelector('mark'))"
        "  .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)"
        "  .map((li) => { const m = li.querySelector('mark').getBoundingClientRect();"
        "    const seen = inside(m, li.querySelector('.text').getBoundingClientRect()) &&"
        "                 inside(m, li.getBoundingClientRect()) && inside(m, view);"
        "    return li.querySelector('.text').textContent.slice(0, 6) + (seen ? ' seen' : ' hidden'); });";
    struct Case {
        const char* query;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"recognised", {"PLC 1:", "PLC 3:", "Recogn", "Trend_"}},
        {"无法识别", {"指示灯_1："}},
        {"K3 was not", {"PLC 1:"}},
        {"lamp", {"Recogn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        page.Search(c.query);
        std::vector<std::string> expected;
        for (const std::string& row : c.rows)
            expected.push_back(row + " seen");
        EXPECT_EQ(page.List(matches), expected);
    }
    // The row taken shows its match among its whole caption, and the others still show theirs.
    page.Search("recognised");
    page.ClickRow(plc3_);
    EXPECT_EQ(page.List(kCurrentRowScript),
              (std::vector<std::string>{plc3_, "whole", "tall", "in view", "rows joined"}));
    EXPECT_EQ(page.List(matches),
              (std::vector<std::string>{"PLC 1: seen", "PLC 3: seen", "Recogn seen", "Trend_ seen"}));
    // A phone turned: the rows are laid out anew for the new width, and still show their matches, the row
    // taken its whole text.
    page.Browser().Resize(kHeight, kWidth);
    EXPECT_EQ(page.List(matches),
              (std::vector<std::string>{"PLC 1: seen", "PLC 3: seen", "Recogn seen", "Trend_ seen"}));
    const std::vector<std::string> current = page.List(kCurrentRowScript);
    ASSERT_EQ(current.size(), 5u);
    EXPECT_EQ(current[0], plc3_);
    EXPECT_EQ(current[1], "whole");
    EXPECT_EQ(current[4], "rows joined");
    page.Browser().Resize(kWidth, kHeight);
    EXPECT_EQ(page.List(matches),
              (std::vector<std::string>{"PLC 1: seen", "PLC 3: seen", "Recogn seen", "Trend_ seen"}));
    EXPECT_EQ(page.List(kCurrentRowScript),
              (std::vector<std::string>{plc3_, "whole", "tall", "in view", "rows joined"}));
}

// A generated report: screens of parts with one to three findings each, coloured by a rule, every parent in
// the colour of its worst child as the converter writes them; one finding deep in the middle is the needle.
struct Generated {
    struct Item {
        char colour; // r, b, k
        std::string text;
        std::vector<Item> children;
    };
    std::vector<Item> screens;

    static constexpr int kScreens = 60;
    static constexpr int kParts = 30;

    Generated() {
        for (int s = 1; s <= kScreens; ++s) {
            Item screen{'k', "Screen " + std::to_string(s), {}};
            for (int p = 1; p <= kParts; ++p) {
                Item part{'k', "Lamp " + std::to_string(s) + "." + std::to_string(p), {}};
                const int findings = 1 + (s * 7 + p * 3) % 3;
                for (int f = 1; f <= findings; ++f) {
                    const int rule = (s * 31 + p * 7 + f) % 11;
                    const char colour = rule == 0 ? 'r' : rule % 4 == 0 ? 'b' : 'k';
                    part.children.push_back(
                        {colour, "Finding " + std::to_string(f) + " of part " + part.text.substr(5), {}});
                }
                if (s == 47 && p == 23)
                    part.children.push_back({'r', "Needle in the haystack", {}});
                screen.children.push_back(Rise(std::move(part)));
            }
            screens.push_back(Rise(std::move(screen)));
        }
    }
    static Item Rise(Item item) {
        for (const Item& child : item.children) {
            if (child.colour == 'r' || (child.colour == 'b' && item.colour == 'k'))
                item.colour = child.colour;
        }
        return item;
    }

    std::string DataJs() const {
        std::vector<std::string> roots;
        for (const Item& screen : screens)
            roots.push_back(Js(screen));
        return DataFile(roots);
    }
    static std::string Js(const Item& item) {
        std::vector<std::string> children;
        for (const Item& child : item.children)
            children.push_back(Js(child));
        const char* colour = item.colour == 'r' ? "red" : item.colour == 'b' ? "blue" : "black";
        return Node(colour, item.text, children);
    }

    // The rows of the items that `keep` keeps, every parent among them open and counting the kept children.
    std::vector<std::string> Rows(const std::function<bool(const Item&)>& keep, bool open) const {
        std::vector<std::string> rows;
        for (const Item& screen : screens)
            Add(screen, 0, keep, open, rows);
        return rows;
    }
    static void Add(const Item& item, int level, const std::function<bool(const Item&)>& keep, bool open,
                    std::vector<std::string>& rows) {
        if (!keep(item))
            return;
        int kept = 0;
        for (const Item& child : item.children)
            kept += keep(child) ? 1 : 0;
        const std::string count = kept == 0   ? ""
                                  : kept == 1 ? " (1 item)"
                                              : " (" + std::to_string(kept) + " items)";
        rows.push_back(std::string(static_cast<std::size_t>(2 * level), ' ') +
                       (kept == 0 ? '.'
                        : open    ? '-'
                                  : '+') +
                       item.colour + ' ' + item.text + count);
        if (open) {
            for (const Item& child : item.children)
                Add(child, level + 1, keep, open, rows);
        }
    }
};

TEST_F(ReportPageActions, GeneratedReportOfThousandsOfItems) {
    const Generated report;
    WriteData(report.DataJs());
    CReportPageDriver page(dir_, 2400);

    const auto any = [](const Generated::Item&) { return true; };
    const auto red = [](const Generated::Item& item) { return item.colour == 'r'; };
    // The screens as they first show: closed, the first level only.
    const std::vector<std::string> closed = report.Rows(any, false);
    const std::vector<std::string> all = report.Rows(any, true);
    ASSERT_GT(all.size(), 4000u);

    const std::vector<Step> steps = {
        {"opened", [](CReportPageDriver&) {}, closed, ""},
        {"Expand all shows every item", [](CReportPageDriver& p) { p.Browser().ClickOn("#expand-all"); }, all,
         ""},
        {"Errors", [](CReportPageDriver& p) { p.Browser().ClickOn("#filter-error"); }, report.Rows(red, true),
         ""},
        {"a finding deep in the tree is found",
         [](CReportPageDriver& p) {
             p.Browser().ClickOn("#filter-all");
             p.Search("NEEDLE");
         },
         {"-r Screen 47 (1 item)", "  -r Lamp 47.23 (1 item)", "    .r [Needle] in the haystack"},
         ""},
        {"Collapse all",
         [](CReportPageDriver& p) { p.Browser().ClickOn("#collapse-all"); },
         {"+r Screen 47 (1 item)"},
         ""},
        {"All with the search emptied closes everything", [](CReportPageDriver& p) { p.Search(""); }, closed,
         ""},
    };
    RunSteps(page, steps);

    // The keyboard reaches every row: End the last, Home the first, PageDown a window further down; and,
    // from the search field, the tree and the needle it found.
    page.Browser().ClickOn("#expand-all");
    page.ClickRow("Finding 1 of part 1.1");
    page.Browser().Key("End");
    EXPECT_EQ(page.CurrentRow(), all.back());
    page.Browser().Key("Home");
    EXPECT_EQ(page.CurrentRow(), all.front());
    page.Browser().Key("PageDown");
    const auto paged = std::find(all.begin(), all.end(), page.CurrentRow());
    ASSERT_NE(paged, all.end()) << page.CurrentRow();
    // A window of 2400 pixels shows some 70 rows.
    EXPECT_GT(paged - all.begin(), 50);
    page.Browser().Key("ArrowUp");
    EXPECT_EQ(page.CurrentRow(), *(paged - 1));
    page.Search("needle");
    for (const char* key : {"Tab", "Tab", "Tab", "ArrowDown", "ArrowDown", "ArrowDown"})
        page.Browser().Key(key);
    EXPECT_EQ(page.CurrentRow(), "    .r [Needle] in the haystack");
}

} // namespace
