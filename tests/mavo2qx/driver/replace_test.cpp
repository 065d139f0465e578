// Replacement of edited addresses in a built project: which files are rewritten, where an old address is
// taken for one, and that an address is always taken as plain text.
#include "foundation/systemreason.h"
#include "sections_fixture.h"
#include "support/asuser.h"
#include "support/childrun.h"
#include "support/filesizelimit.h"
#include "support/syscallfault.h"

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using sectiontest::SectionTest;

class ReplaceTest : public SectionTest {
protected:
    fs::path project;

    void SetUp() override { MakeProject(temp.Path() / "Line_QX_1"); }

    // A built project at `at`, which becomes `project`, with a screen `outside.hsc` beside it.
    void MakeProject(const fs::path& at) {
        project = at;
        sectiontest::WriteText(project / "HMIProject.qx", R"(<project><ScreenSet>
            <ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/><ScreenInfo ScrnNo="1000" ScrnFile="1000.hsc"/>
            <ScreenInfo ScrnNo="1002" ScrnFile="1002.hsc"/><ScreenInfo ScrnNo="1013" ScrnFile="1013.hsc"/>
            <ScreenInfo ScrnNo="5001" ScrnFile="5001.hsc"/><ScreenInfo ScrnNo="5004" ScrnFile="5004.hsc"/>
            <ScreenInfo ScrnNo="7" ScrnFile="missing.hsc"/><ScreenInfo ScrnNo="8" ScrnFile="..\outside.hsc"/>
          </ScreenSet><Lib Addr="HSW99"/></project>)");
        for (const char* name : {"1.hsc", "1000.hsc", "1002.hsc", "1013.hsc", "5001.hsc", "5004.hsc"})
            sectiontest::WriteText(project / "screens" / name, R"(<ScrInfo><P A="HSW99"/></ScrInfo>)");
        sectiontest::WriteText(project.parent_path() / "outside.hsc", R"(<P A="HSW99"/>)");
        sectiontest::WriteText(project / "SourAddrToDestAddrInfo_UnBuild.xml", R"(<a DstAddr="HSW99"/>)");
    }

    std::string Screen(const char* name) const { return convtest::ReadText(project / "screens" / name); }
};

TEST_F(ReplaceTest, EveryConvertedScreenAndTheProjectFilesAreRewritten) {
    ASSERT_EQ(converter.UpdataScreenAddr(project, {{"HSW99", {0, "HSW10099"}}}), 0);
    const std::string rewritten = R"(<ScrInfo><P A="HSW10099"/></ScrInfo>)";
    const std::string kept = R"(<ScrInfo><P A="HSW99"/></ScrInfo>)";
    EXPECT_EQ(Screen("1.hsc"), rewritten);
    EXPECT_EQ(Screen("1002.hsc"), rewritten);
    EXPECT_EQ(Screen("5004.hsc"), rewritten);
    for (const char* name : {"1000.hsc", "1013.hsc", "5001.hsc"})
        EXPECT_EQ(Screen(name), kept) << name;
    EXPECT_NE(convtest::ReadText(project / "HMIProject.qx").find(R"(<Lib Addr="HSW10099"/>)"),
              std::string::npos);
    EXPECT_EQ(convtest::ReadText(project / "SourAddrToDestAddrInfo_UnBuild.xml"),
              R"(<a DstAddr="HSW10099"/>)");
    // Listed files that are not there are not made, and a name leading out of the project is not followed.
    EXPECT_FALSE(fs::exists(project / "screens" / "missing.hsc"));
    EXPECT_FALSE(fs::exists(project / "ReportRecord.xml"));
    EXPECT_EQ(convtest::ReadText(temp.Path() / "outside.hsc"), R"(<P A="HSW99"/>)");
    // Four screens listed (1, 1002, 5004 and the missing one): 80 / 4 more each, from 10.
    EXPECT_EQ(sink.progress, (std::vector<int>{30, 50, 70, 90}));
}

TEST_F(ReplaceTest, AnAddressIsReplacedBeforeItsDelimitersOnly) {
    const fs::path file = project / "screens" / "1.hsc";
    struct Case {
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases{
        {R"(A="hsw99")", R"(A="NEW")"},
        {"<T>HSW99</T>", "<T>NEW</T>"},
        {"HSW99=1 HSW99 x\tHSW99\tHSW99'HSW99\r\nHSW99\n", "NEW=1 NEW x\tNEW\tNEW'NEW\r\nNEW\n"},
        {R"(HSW99/ HSW99> HSW99, HSW990" XHSW99")", R"(HSW99/ HSW99> HSW99, HSW990" XNEW")"},
        {R"(A="1#HSW99")", R"(A="1#NEW")"},
        {"HSW99", "HSW99"}, // nothing after it
    };
    for (const Case& c : cases) {
        sectiontest::WriteText(file, c.text);
        ASSERT_EQ(converter.ReplaceAddrInFile(file, {{"HSW99", {0, "NEW"}}}), 0);
        EXPECT_EQ(convtest::ReadText(file), c.expected) << c.text;
    }
}

TEST_F(ReplaceTest, AddressesAreTakenAsPlainText) {
    const fs::path file = project / "screens" / "1.hsc";
    struct Case {
        const char* oldAddr;
        const char* newAddr;
        const char* text;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"HSW1.2", "N", R"(a="HSW1x2" b="HSW1.2")", R"(a="HSW1x2" b="N")"},
        {"1#(A)", "N", R"x(a="1#A" b="1#(A)")x", R"(a="1#A" b="N")"},
        {"A[1", "N", R"(a="A[1")", R"(a="N")"},
        {"A*", "N", R"(a="AAA" b="A*")", R"(a="AAA" b="N")"},
        {"^A$|B", "N", R"(a="B" b="^A$|B")", R"(a="B" b="N")"},
        {"A\\d{2}+?", "N", R"(a="A12" b="A\d{2}+?")", R"(a="A12" b="N")"},
        {"", "N", R"(a="" b="x")", R"(a="" b="x")"},
    };
    for (const Case& c : cases) {
        sectiontest::WriteText(file, c.text);
        EXPECT_EQ(converter.ReplaceAddrInFile(file, {{c.oldAddr, {0, c.newAddr}}}), 0) << c.oldAddr;
        EXPECT_EQ(convtest::ReadText(file), c.expected) << c.oldAddr;
    }
}

TEST_F(ReplaceTest, NewAddressesThatBreakTheAddressRulesAreNotWritten) {
    // Whatever let them into the list (a middle-click paste), such texts never reach the project's XML.
    const fs::path file = project / "screens" / "1.hsc";
    const std::string text = R"(<ScrInfo><P A="HSW99"/></ScrInfo>)";
    for (const char* newAddr : {"/home/user/x.hsc", "a\"b", "LW<1>", "L W1", "$1$&", "1#LW1", ""}) {
        sectiontest::WriteText(file, text);
        EXPECT_EQ(converter.ReplaceAddrInFile(file, {{"HSW99", {0, newAddr}}}), 0) << newAddr;
        EXPECT_EQ(convtest::ReadText(file), text) << newAddr;
    }
    // One refused edit does not keep the others from being applied.
    AddrReplaceOutcome outcome;
    ASSERT_EQ(converter.UpdataScreenAddr(project, {{"HSW98", {0, "a/b"}}, {"HSW99", {1, "LW9.1"}}}, &outcome),
              0);
    EXPECT_EQ(Screen("1.hsc"), R"(<ScrInfo><P A="LW9.1"/></ScrInfo>)");
    EXPECT_EQ(outcome.replaced, std::set<std::string>{"HSW99"});
}

TEST_F(ReplaceTest, ScreenFilesTheListDoesNotNameAreRewrittenToo) {
    // The template lists no common window 1002, yet the conversion writes its file; the project's
    // screens folder is the list of what it wrote. Links and folders in it are not followed, and only
    // screen files are taken: an editor's backup and a user's notes beside them stay as they are.
    sectiontest::WriteText(project / "HMIProject.qx", R"(<project><ScreenSet>
        <ScreenInfo ScrnNo="1" ScrnFile="1.hsc"/><ScreenInfo ScrnNo="1000" ScrnFile="1000.hsc"/>
      </ScreenSet></project>)");
    sectiontest::WriteText(project / "screens" / "sub" / "9.hsc", R"(<P A="HSW99"/>)");
    fs::create_symlink(temp.Path() / "outside.hsc", project / "screens" / "link.hsc");
    const std::string original = R"(<ScrInfo><P A="HSW99"/></ScrInfo>)";
    const std::string rewritten = R"(<ScrInfo><P A="N"/></ScrInfo>)";
    struct Case {
        const char* name;
        bool screen;
    };
    const Case unlisted[] = {
        {"1002.hsc", true},   {"4.HSC", true}, {"6.Hsc", true},      {"3.hsc~", false},
        {"notes.txt", false}, {"hsc", false},  {"7.hsc.bak", false}, {".hsc", false},
    };
    for (const Case& c : unlisted)
        sectiontest::WriteText(project / "screens" / c.name, original);
    AddrReplaceOutcome outcome;
    ASSERT_EQ(converter.UpdataScreenAddr(project, {{"HSW99", {0, "N"}}, {"HSW77", {1, "M"}}}, &outcome), 0);
    for (const Case& c : unlisted)
        EXPECT_EQ(Screen(c.name), c.screen ? rewritten : original) << c.name;
    for (const char* name : {"1.hsc", "1013.hsc", "5001.hsc", "5004.hsc"})
        EXPECT_EQ(Screen(name), rewritten) << name;
    EXPECT_EQ(Screen("1000.hsc"), original); // listed as a keyboard
    EXPECT_EQ(convtest::ReadText(project / "screens" / "sub" / "9.hsc"), R"(<P A="HSW99"/>)");
    EXPECT_EQ(convtest::ReadText(temp.Path() / "outside.hsc"), R"(<P A="HSW99"/>)");
    // HSW77 is in no file: it is not among the replaced registers.
    EXPECT_EQ(outcome.replaced, std::set<std::string>{"HSW99"});
    EXPECT_TRUE(outcome.failures.empty());
}

// A screens folder that cannot be listed may hide screen files that hold any of the addresses: the update
// fails, naming the folder with the reason as for a file it could not read, and the listed screens take their
// new addresses all the same. Every listing of a folder fails here, as on a damaged disk.
TEST_F(ReplaceTest, AScreensFolderThatCannotBeListedIsNamedWithItsReason) {
    const std::optional<std::string> said = convtest::RunInChild([&] {
        if (!convtest::FailSystemCall(SYS_getdents64, EIO))
            std::_Exit(97);
        AddrReplaceOutcome outcome;
        std::string text =
            std::to_string(converter.UpdataScreenAddr(project, {{"HSW99", {0, "N9"}}}, &outcome));
        for (const AddrFileFailure& failure : outcome.failures)
            text += "\n" + failure.File.string() + ": " + failure.Reason;
        for (const std::string& address : outcome.unwritten)
            text += "\nunwritten " + address;
        return text;
    });
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(*said, "-2\n" + (project / "screens").string() + ": Input/output error\nunwritten HSW99");
    EXPECT_EQ(Screen("1.hsc"), R"(<ScrInfo><P A="N9"/></ScrInfo>)");
}

// A file that cannot be rewritten stays as it was; the update says which and why, and which addresses it
// still holds, while the other files take their new addresses.
TEST_F(ReplaceTest, FilesThatCannotBeRewrittenAreNamedWithTheirReason) {
    // Root may write anywhere: a limit on the size of the files written stands for a disk that refuses.
    const std::string big =
        R"(<ScrInfo><P A="HSW98"/><P A="HSW99"/>)" + std::string(1000, ' ') + "</ScrInfo>";
    sectiontest::WriteText(project / "screens" / "5004.hsc", big);
    fs::remove(project / "SourAddrToDestAddrInfo_UnBuild.xml");
    fs::create_directory(project / "SourAddrToDestAddrInfo_UnBuild.xml");
    AddrReplaceOutcome outcome;
    {
        const convtest::FileSizeLimit limit(800);
        EXPECT_EQ(converter.UpdataScreenAddr(project, {{"HSW98", {0, "N8"}}, {"HSW99", {1, "N9"}}}, &outcome),
                  -2);
    }
    EXPECT_EQ(Screen("5004.hsc"), big);
    EXPECT_EQ(Screen("1.hsc"), R"(<ScrInfo><P A="N9"/></ScrInfo>)");
    ASSERT_EQ(outcome.failures.size(), 2U);
    EXPECT_EQ(outcome.failures[0].File, project / "screens" / "5004.hsc");
    // The reason as the user reads it, in the interface language.
    EXPECT_EQ(outcome.failures[0].Reason, SystemReason(std::make_error_code(std::errc::file_too_large)));
    // A file that cannot even be read may hold any of the addresses.
    EXPECT_EQ(outcome.failures[1].File, project / "SourAddrToDestAddrInfo_UnBuild.xml");
    EXPECT_EQ(outcome.failures[1].Reason, std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_EQ(outcome.unwritten, (std::set<std::string>{"HSW98", "HSW99"}));
    EXPECT_EQ(outcome.replaced, std::set<std::string>{"HSW99"});

    // A project file that does not load changes nothing, and says why.
    fs::remove(project / "HMIProject.qx");
    AddrReplaceOutcome unloaded;
    EXPECT_EQ(converter.UpdataScreenAddr(project, {{"HSW99", {1, "N9"}}}, &unloaded), -1);
    ASSERT_EQ(unloaded.failures.size(), 1U);
    EXPECT_EQ(unloaded.failures[0].File, project / "HMIProject.qx");
    EXPECT_NE(unloaded.failures[0].Reason.find("No such file or directory"), std::string::npos)
        << unloaded.failures[0].Reason;
    EXPECT_EQ(unloaded.unwritten, std::set<std::string>{"HSW99"});
}

// The files are the user's: a link stays a link and the file it leads to takes the new addresses, and a file
// the user may not write is not written but named with its reason, as a file that cannot be written is.
TEST_F(ReplaceTest, FilesAreWrittenAsTheUserMayWriteThem) {
    const std::string original = R"(<ScrInfo><P A="HSW99"/></ScrInfo>)";
    const std::string rewritten = R"(<ScrInfo><P A="N"/></ScrInfo>)";
    const fs::path screens = project / "screens";
    sectiontest::WriteText(project / "drawn" / "1.hsc", original);
    fs::remove(screens / "1.hsc");
    fs::create_symlink(fs::path("..") / "drawn" / "1.hsc", screens / "1.hsc");
    const fs::path outsideScreen = temp.Path() / "elsewhere" / "5004.hsc";
    sectiontest::WriteText(outsideScreen, original);
    fs::remove(screens / "5004.hsc");
    fs::create_symlink(outsideScreen, screens / "5004.hsc");
    fs::permissions(screens / "1002.hsc",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(project / "HMIProject.qx",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string projectText = convtest::ReadText(project / "HMIProject.qx");
    fs::permissions(temp.Path(), fs::perms::others_exec, fs::perm_options::add);
    convtest::GiveToUser(project);
    convtest::GiveToUser(outsideScreen.parent_path());

    // The update runs as a user whom the modes bind; what it says comes back as lines.
    const std::optional<std::string> said = convtest::RunAsUser([&] {
        AddrReplaceOutcome outcome;
        std::string lines =
            std::to_string(converter.UpdataScreenAddr(project, {{"HSW99", {0, "N"}}}, &outcome));
        for (const AddrFileFailure& failure : outcome.failures)
            lines += "\n" + failure.File.string() + ": " + failure.Reason;
        return lines;
    });
    ASSERT_TRUE(said.has_value());
    // The reason as the user reads it, in the interface language.
    const std::string denied = SystemReason(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(*said, "-2\n" + (screens / "1002.hsc").string() + ": " + denied + "\n" +
                         (project / "HMIProject.qx").string() + ": " + denied);

    for (const fs::path& link : {screens / "1.hsc", screens / "5004.hsc"})
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    EXPECT_EQ(fs::read_symlink(screens / "1.hsc"), fs::path("..") / "drawn" / "1.hsc");
    EXPECT_EQ(convtest::ReadText(project / "drawn" / "1.hsc"), rewritten);
    EXPECT_EQ(convtest::ReadText(outsideScreen), rewritten);
    EXPECT_EQ(Screen("1002.hsc"), original);
    EXPECT_EQ(fs::status(screens / "1002.hsc").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(convtest::ReadText(project / "HMIProject.qx"), projectText);
    // The files it could write took the address all the same.
    EXPECT_EQ(convtest::ReadText(project / "SourAddrToDestAddrInfo_UnBuild.xml"), R"(<a DstAddr="N"/>)");
}

// A file reached under several names is rewritten once, and every name sees the new text: a second pass
// would replace the old address again in the tail of what the first wrote.
TEST_F(ReplaceTest, AFileUnderSeveralNamesIsRewrittenOnce) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& screens)> make; // the names beside 1002.hsc
        std::vector<const char*> names;                    // in `screens`, 1002.hsc's first
    };
    const std::vector<Case> cases{
        {"a second hard name beside it, which the screen list does not name",
         [](const fs::path& screens) {
             fs::create_hard_link(screens / "1002.hsc", screens / "1002_backup.hsc");
         },
         {"1002.hsc", "1002_backup.hsc"}},
        {"two listed screens that are one file",
         [](const fs::path& screens) {
             fs::remove(screens / "5004.hsc");
             fs::create_hard_link(screens / "1002.hsc", screens / "5004.hsc");
         },
         {"1002.hsc", "5004.hsc"}},
        {"a listed link to it, taken after it",
         [](const fs::path& screens) {
             fs::remove(screens / "5004.hsc");
             fs::create_symlink("1002.hsc", screens / "5004.hsc");
         },
         {"1002.hsc", "5004.hsc"}},
        // The file is replaced by a new one when it is written through the link; the link leads to the new
        // one when the list comes to 1002.hsc.
        {"a listed link to it, taken before it",
         [](const fs::path& screens) {
             fs::remove(screens / "1.hsc");
             fs::create_symlink("1002.hsc", screens / "1.hsc");
         },
         {"1002.hsc", "1.hsc"}},
        {"three hard names, one listed, one not, one a link to the third",
         [](const fs::path& screens) {
             fs::remove(screens / "5004.hsc");
             fs::create_hard_link(screens / "1002.hsc", screens / "5004.hsc");
             fs::create_hard_link(screens / "1002.hsc", screens / "old.hsc");
             fs::remove(screens / "1.hsc");
             fs::create_symlink("old.hsc", screens / "1.hsc");
         },
         {"1002.hsc", "5004.hsc", "old.hsc", "1.hsc"}},
    };
    const std::string rewritten = R"(<ScrInfo><P BitAddr="LHSX10.0"/></ScrInfo>)";
    int n = 0;
    for (const Case& c : cases) {
        MakeProject(temp.Path() / ("case" + std::to_string(++n)) / "Line_QX_1");
        const fs::path screens = project / "screens";
        sectiontest::WriteText(screens / "1002.hsc", R"(<ScrInfo><P BitAddr="HSX10.0"/></ScrInfo>)");
        c.make(screens);
        AddrReplaceOutcome outcome;
        ASSERT_EQ(converter.UpdataScreenAddr(project, {{"HSX10.0", {0, "LHSX10.0"}}}, &outcome), 0) << c.what;
        EXPECT_EQ(outcome.replaced, std::set<std::string>{"HSX10.0"}) << c.what;
        for (const char* name : c.names) {
            EXPECT_EQ(Screen(name), rewritten) << c.what << ": " << name;
            EXPECT_TRUE(fs::equivalent(screens / name, screens / c.names[0])) << c.what << ": " << name;
        }
    }
}

TEST_F(ReplaceTest, EachPlaceTakesTheNewAddressOfItsOwnEdit) {
    struct Case {
        const char* what;
        AddrEditMap edits;
        const char* screen;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"a chain: the first edit's new address is the second one's old address",
         {{"HSW3000", {0, "HSW3001"}}, {"HSW3001", {1, "LW4321"}}},
         R"(<ScrInfo>
<P><General WordAddr="HSW3000" NotifyAddr="HSW3001"/><Label Text="HSW3000 HSW3001"/></P>
<P><General WordAddr="hsw3001" NotifyAddr="Hsw3000"/><Desc>HSW3001</Desc><Desc>HSW3000</Desc></P>
</ScrInfo>)",
         R"(<ScrInfo>
<P><General WordAddr="HSW3001" NotifyAddr="LW4321"/><Label Text="HSW3001 LW4321"/></P>
<P><General WordAddr="LW4321" NotifyAddr="HSW3001"/><Desc>LW4321</Desc><Desc>HSW3001</Desc></P>
</ScrInfo>)"},
        {"the same chain typed the other way round",
         {{"HSW3001", {0, "LW4321"}}, {"HSW3000", {1, "HSW3001"}}},
         R"(<ScrInfo><P A="HSW3001" B="HSW3000"/></ScrInfo>)",
         R"(<ScrInfo><P A="LW4321" B="HSW3001"/></ScrInfo>)"},
        {"a swap",
         {{"HSW10", {0, "HSW20"}}, {"HSW20", {1, "HSW10"}}},
         R"(<ScrInfo><P A="HSW10" B="HSW20"/><T>HSW20</T><T>1#HSW10</T></ScrInfo>)",
         R"(<ScrInfo><P A="HSW20" B="HSW10"/><T>HSW10</T><T>1#HSW20</T></ScrInfo>)"},
    };
    const fs::path file = project / "screens" / "1.hsc";
    for (const Case& c : cases) {
        sectiontest::WriteText(file, c.screen);
        ASSERT_EQ(converter.UpdataScreenAddr(project, c.edits), 0) << c.what;
        EXPECT_EQ(convtest::ReadText(file), c.expected) << c.what;
    }
}

TEST_F(ReplaceTest, ProgressOverFourScreens) {
    std::vector<fs::path> files;
    for (const char* name : {"1.hsc", "1000.hsc", "1002.hsc", "none.hsc"})
        files.push_back(project / "screens" / name);
    ASSERT_EQ(converter.DealReplaceAddr(files, {{"HSW99", {0, "N"}}}), 0);
    EXPECT_EQ(sink.progress, (std::vector<int>{30, 50, 70, 90}));
    EXPECT_EQ(Screen("1000.hsc"), R"(<ScrInfo><P A="N"/></ScrInfo>)");
    EXPECT_EQ(converter.DealReplaceAddr({}, {{"HSW99", {0, "N"}}}), -1);
}

TEST_F(ReplaceTest, ProjectThatCannotBeRead) {
    sectiontest::WriteText(project / "HMIProject.qx", "<project><ScreenSet/></project>");
    EXPECT_EQ(converter.UpdataScreenAddr(project, {{"HSW99", {0, "N"}}}), -2);
    fs::remove(project / "HMIProject.qx");
    EXPECT_EQ(converter.UpdataScreenAddr(project, {{"HSW99", {0, "N"}}}), -1);
    EXPECT_EQ(Screen("1.hsc"), R"(<ScrInfo><P A="HSW99"/></ScrInfo>)");
    EXPECT_EQ(convtest::ReadText(project / "SourAddrToDestAddrInfo_UnBuild.xml"), R"(<a DstAddr="HSW99"/>)");
}

} // namespace
