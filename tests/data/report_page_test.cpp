// The report viewer as a browser shows it: the shipped page is loaded by headless Chromium over data files
// written the way the converter exports the report, and the resulting document is checked. Skipped when no
// Chromium is installed.
#include "headlessbrowser.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kViewer = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx" / "HMI_Report";

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

class ReportPage : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = CHeadlessBrowser::FindProgram().string();
        if (browser_.empty()) {
            GTEST_SKIP() << "no Chromium installed";
        }
        char pattern[] = "/tmp/mavo2qx-report-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "page");
        for (const char* file : {"index.html", "report.css", "report.js", "lang.js"}) {
            fs::copy_file(kViewer / file, dir_ / "page" / file);
        }
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    void WriteData(const std::string& text) { std::ofstream(Page() / "data.js", std::ios::binary) << text; }
    // lang.js of the viewer followed by a probe that, once the page has run its scripts, writes whether the
    // browser shows the toolbar into the document as data-toolbar="none", "flex", ...
    void ProbeToolbar() {
        std::ifstream in(kViewer / "lang.js", std::ios::binary);
        const std::string lang((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WriteLanguage(lang + "window.addEventListener('load', function () {\n"
                             "  document.body.setAttribute('data-toolbar',\n"
                             "    getComputedStyle(document.getElementById('toolbar')).display);\n"
                             "});\n");
    }
    void WriteLanguage(const std::string& text) {
        std::ofstream(Page() / "lang.js", std::ios::binary) << text;
    }
    fs::path Page() const { return dir_ / "page"; }

    // The document after the page's scripts ran, in a browser that prefers `browserLanguage`; "#expand"
    // opens the whole tree. Each run starts from an empty profile and reaches for nothing on the network.
    std::string Render(const std::string& fragment, const std::string& browserLanguage = "en-US") {
        const fs::path profile = dir_ / ("profile-" + std::to_string(++runs_));
        // The folder name comes from mkdtemp and has no characters the shell would interpret.
        // Ten minutes tell a hung browser from one on a machine loaded with the whole suite.
        const std::string command = "timeout 600 '" + browser_ +
                                    "' --headless --no-sandbox --disable-gpu --disable-background-networking "
                                    "--disable-component-update"
                                    " --disable-sync --no-first-run --user-data-dir='" +
                                    profile.string() + "' --lang=" + browserLanguage +
                                    " --accept-lang=" + browserLanguage + " --dump-dom 'file://" +
                                    (Page() / "index.html").string() + fragment + "' 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::array<char, 4096> buffer;
            std::size_t n;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
                out.append(buffer.data(), n);
            }
            pclose(pipe);
        }
        return out;
    }

    std::string browser_;
    fs::path dir_;
    int runs_ = 0;
};

// A report in the export's form whose captions hold markup and whose styles hold more than a colour.
const char* const kHostileReport = R"js(var data = [
   {
      "a_attr" : {
         "style" : "color:red"
      },
      "children" : [
         {
            "a_attr" : {
               "style" : "color:blue"
            },
            "children" : [
               {
                  "a_attr" : {
                     "style" : "color:red"
                  },
                  "text" : "<img src=x onerror=\"document.title='pwned'\">"
               },
               {
                  "a_attr" : {
                     "style" : "color:blue"
                  },
                  "text" : "画面 1：报警灯 未转换"
               }
            ],
            "text" : "部件 Lamp_1"
         }
      ],
      "text" : "Level one & <b>bold</b>"
   },
   {
      "a_attr" : {
         "style" : "color:black; background:url(http://example.invalid/)"
      },
      "children" : null,
      "text" : "plain"
   }
]
)js";

TEST_F(ReportPage, ShowsCaptionsAsTextAndOnlyKnownColours) {
    WriteData(kHostileReport);
    const std::string dom = Render("#expand");
    ASSERT_NE(dom.find("id=\"tree\""), std::string::npos) << dom;
    EXPECT_NE(dom.find("&lt;img src=x onerror=\"document.title='pwned'\"&gt;"), std::string::npos);
    EXPECT_EQ(dom.find("<img"), std::string::npos);
    EXPECT_EQ(dom.find("pwned</title>"), std::string::npos);
    EXPECT_NE(dom.find("Level one &amp; &lt;b&gt;bold&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(dom.find("<b>bold"), std::string::npos);
    EXPECT_NE(dom.find("画面 1：报警灯 未转换"), std::string::npos);
    EXPECT_NE(dom.find("部件 Lamp_1"), std::string::npos);
    EXPECT_EQ(Count(dom, "<li class=\"error\""), 2);
    EXPECT_EQ(Count(dom, "<li class=\"warning\""), 2);
    EXPECT_EQ(Count(dom, "<li class=\"info\""), 1);
    EXPECT_EQ(dom.find("example.invalid"), std::string::npos);
    // Findings are the items without children.
    EXPECT_NE(dom.find("id=\"count-error\">1<"), std::string::npos);
    EXPECT_NE(dom.find("id=\"count-warning\">1<"), std::string::npos);
    EXPECT_NE(dom.find("id=\"count-info\">1<"), std::string::npos);
}

// The counts of data.js are shown as they stand, whatever the tree holds: they are the report's own, the
// same as mavo2qx-cli --json gives. Counts that are not whole numbers are not taken.
TEST_F(ReportPage, ShowsTheCountsOfTheDataFile) {
    WriteData(std::string(kHostileReport) +
              "var counts = {\"error_items\":28,\"items\":181,\"summary_errors\":21,"
              "\"summary_warnings\":14,\"warning_items\":25}\n");
    std::string dom = Render("");
    EXPECT_NE(dom.find("id=\"count-error\">28<"), std::string::npos) << dom;
    EXPECT_NE(dom.find("id=\"count-warning\">25<"), std::string::npos);
    EXPECT_NE(dom.find("id=\"count-info\">128<"), std::string::npos);
    EXPECT_NE(dom.find(">error items<"), std::string::npos);
    EXPECT_NE(dom.find("181 items in 2 groups"), std::string::npos);
    EXPECT_NE(dom.find("Summary: warnings 14, errors 21 (converted parts)"), std::string::npos);

    WriteData(std::string(kHostileReport) +
              "var counts = {\"error_items\":\"28\",\"items\":181,\"summary_errors\":21,"
              "\"summary_warnings\":14,\"warning_items\":2.5}\n");
    dom = Render("");
    EXPECT_NE(dom.find("id=\"count-error\">1<"), std::string::npos) << dom;
    EXPECT_EQ(dom.find("Summary:"), std::string::npos);
}

TEST_F(ReportPage, StartsWithTheTopLevelClosed) {
    WriteData(kHostileReport);
    const std::string dom = Render("");
    EXPECT_NE(dom.find("Level one"), std::string::npos);
    EXPECT_NE(dom.find("aria-expanded=\"false\""), std::string::npos);
    EXPECT_EQ(dom.find("部件 Lamp_1"), std::string::npos);
}

// A data.js that gives no tree: the page says why, in place of the loading note, and shows no counts, and no
// toolbar, whose filters, search and buttons are of no use without items.
TEST_F(ReportPage, DataThatGivesNoTreeIsSaidSo) {
    ProbeToolbar();
    const std::string noData = "This project has no report data yet.";
    const std::string damaged = "The report data in data.js is damaged or incomplete";
    struct Case {
        const char* what;
        std::optional<std::string> data; // nullopt: no data.js
        const std::string& says;
    };
    std::ifstream placeholder(kViewer / "data.js", std::ios::binary);
    const Case cases[] = {
        {"the viewer's placeholder",
         std::string((std::istreambuf_iterator<char>(placeholder)), std::istreambuf_iterator<char>()),
         noData},
        {"no data.js", std::nullopt, noData},
        {"a report without items", "var data = []\n", noData},
        {"cut short", std::string(kHostileReport).substr(0, 300), damaged},
        {"empty", "", damaged},
        {"no tree in it", "var data = {\"text\" : \"plain\"}\n", damaged},
        {"another name", "var report = []\n", damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(Page() / "data.js", ec);
        if (c.data)
            WriteData(*c.data);
        const std::string dom = Render("");
        ASSERT_NE(dom.find("id=\"empty\""), std::string::npos) << dom;
        EXPECT_NE(dom.find("role=\"status\">" + c.says), std::string::npos) << dom;
        EXPECT_EQ(dom.find("Loading the report"), std::string::npos);
        EXPECT_EQ(dom.find("treeitem"), std::string::npos);
        EXPECT_NE(dom.find("id=\"summary\" hidden"), std::string::npos);
        EXPECT_NE(dom.find("data-toolbar=\"none\""), std::string::npos);
    }
    // With data it is.
    WriteData(kHostileReport);
    EXPECT_NE(Render("").find("data-toolbar=\"flex\""), std::string::npos);
}

// Until data.js has run, which for a large plant takes the browser seconds, the page says that the report is
// loading, in the report's language, and shows no count, no toolbar and no rows; then the report.
TEST_F(ReportPage, WhileTheDataLoadsItSaysSoAndCountsNothing) {
    WriteData(std::string(kHostileReport) +
              "var counts = {\"error_items\":28,\"items\":181,\"summary_errors\":21,"
              "\"summary_warnings\":14,\"warning_items\":25}\n");
    struct Case {
        const char* script;
        const char* browser;
        const char* htmlLang;
        const char* title;
        const char* loading;
    };
    const Case cases[] = {
        {"var reportLang = \"zh\";\n", "en-US", "zh-CN", "转换报告",
         "正在加载报告……报告较大时需要一些时间。"},
        {"var reportLang = \"en\";\n", "zh-CN", "en", "Conversion report",
         "Loading the report… A large report takes a while to open."},
        {"var reportLang = null;\n", "zh-CN", "zh-CN", "转换报告", "正在加载报告……报告较大时需要一些时间。"},
    };
    // What a person sees: the texts of the page that are shown, and whether the parts that hold counts,
    // controls and rows are.
    const std::string shown = R"js((async () => {
      await new Promise((r) => requestAnimationFrame(r));
      const seen = (id) => { const e = document.getElementById(id); return e.getClientRects().length > 0; };
      return [document.documentElement.lang, document.title, document.getElementById('title').textContent,
              seen('empty') ? document.getElementById('empty').textContent : '',
              seen('summary'), seen('toolbar'), seen('tree'), /[0-9]/.test(document.body.innerText)];
    })())js";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " browser " + c.browser);
        WriteLanguage(c.script);
        CHeadlessBrowser::Options options;
        options.program = browser_;
        options.profile = dir_ / ("profile-" + std::to_string(++runs_));
        options.language = c.browser;
        CHeadlessBrowser browser(options);
        const std::string request =
            browser.OpenHolding("file://" + (Page() / "index.html").string(), "*data.js");
        Json::Value page = browser.Eval(shown);
        EXPECT_EQ(page[0].asString(), c.htmlLang);
        EXPECT_EQ(page[1].asString(), c.title);
        EXPECT_EQ(page[2].asString(), c.title);
        EXPECT_EQ(page[3].asString(), c.loading);
        EXPECT_FALSE(page[4].asBool()) << "counts shown";
        EXPECT_FALSE(page[5].asBool()) << "toolbar shown";
        EXPECT_FALSE(page[6].asBool()) << "rows shown";
        EXPECT_FALSE(page[7].asBool()) << "a number shown";

        browser.Release(request);
        page = browser.Eval(shown);
        EXPECT_EQ(page[3].asString(), "");
        EXPECT_TRUE(page[4].asBool());
        EXPECT_TRUE(page[5].asBool());
        EXPECT_TRUE(page[6].asBool());
        EXPECT_EQ(browser.Eval("document.getElementById('count-error').textContent").asString(), "28");
    }
}

// The page's own texts (title, filters, search, counts, buttons) are in the report's language, named by
// lang.js, whatever the browser prefers; a report that names no language known to the page is shown in the
// browser's.
TEST_F(ReportPage, OwnTextsFollowTheReportsLanguage) {
    WriteData(kHostileReport);
    struct Texts {
        const char* htmlLang;
        const char* title;
        const char* all;
        const char* warnings;
        const char* errors;
        const char* search;
        const char* errorLabel;
        const char* subtitle;
        const char* expand;
    };
    const Texts zh{"zh-CN",   "转换报告", "全部",     "警告",
                   "错误",    "搜索报告", "错误条目", "共 3 个条目，2 个分组",
                   "全部展开"};
    const Texts en{"en",        "Conversion report", "All",         "Warnings",
                   "Errors",    "Search the report", "error items", "3 items in 2 groups",
                   "Expand all"};
    struct Case {
        const char* script;
        const char* browser;
        const Texts& texts;
    };
    const Case cases[] = {
        {"var reportLang = \"zh\";\n", "en-US", zh}, {"var reportLang = \"en\";\n", "zh-CN", en},
        {"var reportLang = null;\n", "zh-CN", zh},   {"var reportLang = null;\n", "en-US", en},
        {"var reportLang = \"fr\";\n", "en-US", en},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " browser " + c.browser);
        WriteLanguage(c.script);
        const std::string dom = Render("", c.browser);
        ASSERT_NE(dom.find("id=\"tree\""), std::string::npos) << dom;
        const Texts& t = c.texts;
        EXPECT_NE(dom.find(std::string("<html lang=\"") + t.htmlLang + "\""), std::string::npos);
        EXPECT_NE(dom.find(std::string("<title>") + t.title + "</title>"), std::string::npos);
        EXPECT_NE(dom.find(std::string("id=\"title\">") + t.title + "<"), std::string::npos);
        EXPECT_NE(dom.find(std::string("id=\"filter-all\">") + t.all + "<"), std::string::npos);
        EXPECT_NE(dom.find(std::string("id=\"filter-warning\">") + t.warnings + "<"), std::string::npos);
        EXPECT_NE(dom.find(std::string("id=\"filter-error\">") + t.errors + "<"), std::string::npos);
        EXPECT_NE(dom.find(std::string("placeholder=\"") + t.search + "\""), std::string::npos);
        EXPECT_NE(dom.find(std::string("id=\"label-error\">") + t.errorLabel + "<"), std::string::npos);
        EXPECT_NE(dom.find(std::string("class=\"subtitle\">") + t.subtitle + "<"), std::string::npos);
        EXPECT_NE(dom.find(std::string("id=\"expand-all\">") + t.expand + "<"), std::string::npos);
    }
}

// The toolbar stays at the top of a narrow window as the rows scroll under it, and hides them: neither its
// background nor anything it lies in lets them show through.
TEST_F(ReportPage, TheToolbarHidesTheRowsScrolledUnderIt) {
    WriteData(kHostileReport);
    CHeadlessBrowser::Options options;
    options.program = browser_;
    options.profile = dir_ / "profile-toolbar";
    options.width = 390;
    options.height = 844;
    CHeadlessBrowser browser(options);
    browser.Open("file://" + (Page() / "index.html").string() + "#expand");
    const Json::Value toolbar = browser.Eval(R"js((async () => {
      await new Promise((r) => requestAnimationFrame(r));
      const bar = document.getElementById('toolbar');
      const style = getComputedStyle(bar);
      const channels = style.backgroundColor.match(/[0-9.]+/g).map(Number);
      let opacity = 1;
      for (let e = bar; e; e = e.parentElement) opacity *= Number(getComputedStyle(e).opacity);
      return [style.display, style.position, channels.length > 3 ? channels[3] : 1, opacity];
    })())js");
    ASSERT_EQ(toolbar.size(), 4u) << toolbar.toStyledString();
    EXPECT_EQ(toolbar[0].asString(), "flex");
    EXPECT_EQ(toolbar[1].asString(), "sticky");
    EXPECT_EQ(toolbar[2].asDouble(), 1.0) << "background alpha";
    EXPECT_EQ(toolbar[3].asDouble(), 1.0) << "opacity";
}

// The viewer folder brings a report into every new project: it must be a report document in its own format.
TEST(ReportViewer, PlaceholderReportAndDataFileHaveTheExportForms) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((kViewer / "Report.xml").c_str()));
    pugi::xml_node report = doc.child("Report");
    ASSERT_TRUE(report);
    EXPECT_STREQ(report.attribute("filever").value(), "1.0");
    EXPECT_TRUE(report.attribute("caption"));
    EXPECT_TRUE(report.child("Summary").attribute("Alarm"));
    EXPECT_TRUE(report.child("Summary").attribute("Error"));
    EXPECT_TRUE(report.child("Register"));
    std::ifstream in(kViewer / "data.js");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("var data = ", 0), 0u);
    // Until a report is exported the page names no language of its own.
    std::ifstream lang(kViewer / "lang.js");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(lang)), std::istreambuf_iterator<char>()),
              "var reportLang = null;\n");
}

} // namespace
