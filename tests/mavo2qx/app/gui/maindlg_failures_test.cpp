// The main dialog when something fails, driven from outside as a user meets it: a project that cannot be
// written, a failed conversion, a report page that cannot be shown, an editor that ends with an error. Each
// is told once, in the interface language, naming the file and why, in a box with a warning or error icon;
// the buttons that need a converted project wait for one. This program runs once per interface language.
//
// With MAVO_GUI_SHOTS naming a folder, the dialog and its message boxes are saved there as pictures
// (NAME-zh.png, NAME-en.png) to be looked at.
#include "app/core/history.h"
#include "app/gui/hismsgdisplaydlg.h"
#include "faultinject.h"
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
#include "guitest.h"
#include "storedproject.h"
#include "support/convtest.h"
#include "support/filesizelimit.h"
#include "support/readonlyfolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace fs = std::filesystem;
using guitest::Cell;
using guitest::SaveShot;
using guitest::ScopedEnv;
using guitest::StoredProject;

namespace {

// Shows a recorded message the way the dialog shows it and gives the icon of the box (saved as `shot`).
QMessageBox::Icon ShowForReal(CMavo2QXDlg& dlg, const guitest::CTestDlg::Message& message,
                              const std::string& shot) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        icon = box->icon();
        SaveShot(*box, shot);
        box->accept();
    });
    dlg.CMavo2QXDlg::ShowMessage(message.text, message.caption, message.kind);
    return icon;
}

// The fixed words of a text, before its first argument.
std::string Opening(const char* id) {
    const std::string text = LangText(id);
    return text.substr(0, text.find('%'));
}

// A small program on PATH in its own folder in place of `name`: it writes its arguments beside itself, runs
// until the test lets it go (NAME.go beside it; a minute at most), and ends with `code`.
fs::path PutProgram(const fs::path& folder, const char* name, int code) {
    fs::create_directories(folder);
    const fs::path script = folder / name;
    std::ofstream(script)
        << "#!/bin/sh\n"
           "printf '%s\\n' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\n"
           "i=0\n"
           "while [ ! -e \"$0.go\" ] && [ $i -lt 1200 ]; do /bin/sleep 0.05; i=$((i + 1)); done\n"
           "exit "
        << code << "\n";
    chmod(script.c_str(), 0755);
    return folder;
}

// A dialog whose armed thread start finds no memory: the first allocation of the start (the thread's state)
// fails, as the failing allocator of the tests makes it fail, and the start records that it did.
class CNoThreadMemoryDlg final : public guitest::CSpawnTestDlg {
public:
    bool failStart = false; // for the next start only
    bool allocationFailed = false;

    std::error_code StartThread(std::thread& thread, std::function<void()> work) override {
        if (!std::exchange(failStart, false))
            return CMavo2QXDlg::StartThread(thread, std::move(work));
        MavoFailAllocation(1);
        const std::error_code ec = CMavo2QXDlg::StartThread(thread, std::move(work));
        allocationFailed = MavoAllocationFailed();
        return ec;
    }
};

class FailurePathsTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    std::optional<ScopedEnv> home;
    std::optional<ScopedEnv> winePrefix;
    std::optional<ScopedEnv> stateHome;
    std::unique_ptr<guitest::CSpawnTestDlg> dlg;

    void SetUp() override {
        // One old-family editor, in a Wine prefix of the test's own.
        const fs::path prefix = temp.Path() / "pfx";
        guitest::WriteFile(prefix / "system.reg", guitest::kEditorsSystemReg);
        for (const char* file : {"Mavo/Mimic.exe", "Mavo/Desk.exe"})
            guitest::WriteFile(prefix / "drive_c" / file, "");
        home.emplace("HOME", temp.Path().string());
        winePrefix.emplace("WINEPREFIX", prefix.string());
        dlg = std::make_unique<guitest::CSpawnTestDlg>();
        ASSERT_TRUE(dlg->OnInitDialog());
        dlg->resize(900, 640);
    }
    void TearDown() override { dlg.reset(); }

    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dlg->Control(id)); }

    // Converts the sample into `out` in the dialog, the conversion history at `history` (in a state folder of
    // the test's own) holding `text` beforehand; whether the work ended.
    bool ConvertWithHistory(const fs::path& history, const std::string& text, const fs::path& out) {
        stateHome.emplace("XDG_STATE_HOME", history.parent_path().parent_path().string());
        fs::create_directories(history.parent_path());
        std::ofstream(history) << text;
        fs::create_directory(out);
        const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
        dlg->ApplySourceFile((source / "FillingLine.hmp").string());
        dlg->ApplyTargetFolder(out.string());
        Button(IDC_BUTTON_START)->click();
        return dlg->WaitForWorker();
    }
    std::string Editor() const {
        return (fs::canonical(temp.Path() / "pfx") / "drive_c" / "Mavo" / "Desk.exe").string();
    }

    // The dialog as the user sees it now, saved as `shot`.
    void ShotOfDialog(const std::string& shot) {
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        SaveShot(*dlg, shot);
    }
};

TEST_F(FailurePathsTest, MessageBoxesShowTheIconOfTheirKind) {
    const std::pair<MessageKind, QMessageBox::Icon> cases[] = {
        {MessageKind::Information, QMessageBox::Information},
        {MessageKind::Warning, QMessageBox::Warning},
        {MessageKind::Critical, QMessageBox::Critical},
    };
    for (const auto& [kind, icon] : cases)
        EXPECT_EQ(ShowForReal(*dlg, {"text", LangText("STR_1043"), kind}, {}), icon);
}

// A read-only project: the registers that stand in a file that could not be written say so, and one message
// names each such file with the system's reason. Once the project can be written, the same rows go through.
TEST_F(FailurePathsTest, AnAddressUpdateOfAProjectThatCannotBeWrittenSaysSo) {
    const StoredProject stored = guitest::WriteStoredProject(temp.Path());
    dlg->LoadHistoryReport(stored.reportCopy);
    const fs::path screen = stored.projectDir / "screens" / "1.hsc";
    const fs::path report = stored.projectDir / "ReportFile" / "Report.xml";
    const std::string screenText = convtest::ReadText(screen);
    const std::string reportText = convtest::ReadText(report);
    QTableWidget* list = dlg->RegisterList();
    list->item(1, 2)->setText("LW1"); // HSW12, in the screen
    list->item(4, 2)->setText("LW4"); // HSW15, in no file of the project
    dlg->SetActiveTab(kPageRegisters);

    std::string reason;
    {
        const convtest::ReadOnlyFolder readOnly(stored.projectDir);
        ASSERT_EQ(readOnly.Failure(), "");
        reason = SystemReason(readOnly.Error());
        Button(IDC_BUTTON_UPDATE_ADDR)->click();
        ASSERT_TRUE(dlg->WaitForWorker());
    }
    EXPECT_EQ(Cell(list, 1, 3), LangText("STR_9850"));
    EXPECT_EQ(Cell(list, 4, 3), LangText("STR_9416"));
    EXPECT_NE(LangText("STR_9850"), LangText("STR_9416"));
    ASSERT_EQ(dlg->messages.size(), 1U);
    const guitest::CTestDlg::Message& message = dlg->messages[0];
    EXPECT_EQ(message.text, FormatLangText("STR_9851", "\n" + screen.string() + ": " + reason + "\n" +
                                                           report.string() + ": " + reason));
    EXPECT_EQ(message.caption, LangText("STR_1043"));
    EXPECT_EQ(message.kind, MessageKind::Critical);
    EXPECT_EQ(convtest::ReadText(screen), screenText);
    EXPECT_EQ(convtest::ReadText(report), reportText);
    ShotOfDialog("addr-readonly-rows");
    EXPECT_EQ(ShowForReal(*dlg, message, "addr-readonly-message"), QMessageBox::Critical);

    // The row is not final: once the project can be written it takes its new address.
    EXPECT_TRUE(Button(IDC_BUTTON_UPDATE_ADDR)->isEnabled());
    dlg->messages.clear();
    Button(IDC_BUTTON_UPDATE_ADDR)->click();
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    EXPECT_EQ(Cell(list, 1, 3), LangText("STR_1071"));
    EXPECT_EQ(convtest::ReadText(screen),
              R"(<ScrInfo><P A="LW1"/><P A="HSW13"/><P A="HSW14"/><P A="HSW16"/></ScrInfo>)");
}

// A conversion that fails leaves no project: the buttons that need one stay disabled, whatever was shown
// before, and the failure is told in an error box.
TEST_F(FailurePathsTest, AFailedConversionLeavesNoProjectToWorkOn) {
    const StoredProject stored = guitest::WriteStoredProject(temp.Path());
    dlg->LoadHistoryReport(stored.reportCopy);
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    // A panel narrower than any the converter takes: the worker stops before any screen is read.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((source / "FillingLine.hmp").c_str()));
    doc.select_node("/project/HmiSet").node().attribute("Width") = 239;
    ASSERT_TRUE(doc.save_file((source / "FillingLine.hmp").c_str()));
    dlg->ApplySourceFile((source / "FillingLine.hmp").string());
    dlg->ApplyTargetFolder(out.string());
    Button(IDC_BUTTON_START)->click();
    ASSERT_TRUE(dlg->WaitForWorker());

    ASSERT_EQ(dlg->messages.size(), 1U);
    // The failure says why: the panel's size.
    EXPECT_EQ(dlg->messages[0].text, LangText("STR_1050") + ": " + FormatLangText("STR_9940", 239, 480));
    EXPECT_EQ(dlg->messages[0].kind, MessageKind::Critical);
    for (int id :
         {IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_UPDATE_ADDR, IDC_BUTTON_OPEN_FOLDER, IDC_BUTTON_OPEN_NEW_PRJ})
        EXPECT_FALSE(dlg->Control(id)->isEnabled()) << id;
    for (int id : {IDC_BUTTON_START, IDC_BUTTON_BROWSE_SRC, IDC_BUTTON_HISTORY, IDC_BUTTON_OPEN_PRJ})
        EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_NEW_PRJ))->text().isEmpty());
    ShotOfDialog("conversion-failed");
    EXPECT_EQ(ShowForReal(*dlg, dlg->messages[0], "conversion-failed-message"), QMessageBox::Critical);
}

// A worker whose thread cannot start for want of memory leaves its work undone and says why, as one whose
// thread the system refuses: the conversion is not begun, the address update writes nothing, the stored
// report is not shown, and the window goes on; the history, read on a thread of its own, is read on the
// window's thread instead.
TEST_F(FailurePathsTest, AWorkerThatCannotStartForWantOfMemorySaysSo) {
    auto owned = std::make_unique<CNoThreadMemoryDlg>();
    CNoThreadMemoryDlg& noMemory = *owned;
    ASSERT_TRUE(noMemory.OnInitDialog());
    dlg = std::move(owned);
    const std::string reason = SystemReason(std::make_error_code(std::errc::not_enough_memory));
    const StoredProject stored = guitest::WriteStoredProject(temp.Path());
    const fs::path screen = stored.projectDir / "screens" / "1.hsc";
    const std::string screenText = convtest::ReadText(screen);
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    int historyRows = -1;
    struct Case {
        const char* what;
        std::function<void()> arrange; // before the start is armed
        std::function<void()> act;
        std::string told; // empty: nothing
        MessageKind kind = MessageKind::Critical;
    };
    const Case cases[] = {
        {"the stored report", [] {}, [&] { EXPECT_EQ(noMemory.LoadHistoryReport(stored.reportCopy), -1); },
         LangText("STR_1059") + ": " + stored.reportCopy.string() + " (" + reason + ")",
         MessageKind::Warning},
        {"the address update",
         [&] {
             noMemory.LoadHistoryReport(stored.reportCopy);
             ASSERT_GT(noMemory.RegisterList()->rowCount(), 1);
             noMemory.RegisterList()->item(1, 2)->setText("LW1");
             noMemory.SetActiveTab(kPageRegisters);
         },
         [&] { Button(IDC_BUTTON_UPDATE_ADDR)->click(); },
         FormatLangText("STR_9851", "\n" + stored.projectDir.string() + ": " + reason)},
        {"the conversion",
         [&] {
             noMemory.ApplySourceFile((source / "FillingLine.hmp").string());
             noMemory.ApplyTargetFolder(out.string());
         },
         [&] { Button(IDC_BUTTON_START)->click(); }, LangText("STR_1050") + ": " + reason},
        {"the history",
         [&] {
             ASSERT_TRUE(SaveHistoryRecord({{"2024-01-02 10:00:00", "/p/A/A.hmp", "/p/A_QX_1"}}));
         },
         [&] {
             auto* poll = new QTimer;
             QObject::connect(poll, &QTimer::timeout, [poll, &historyRows] {
                 auto* history = qobject_cast<CHisMsgDisplayDlg*>(QApplication::activeModalWidget());
                 if (history == nullptr)
                     return;
                 poll->deleteLater();
                 historyRows = history->List()->topLevelItemCount();
                 history->reject();
             });
             poll->start(10);
             Button(IDC_BUTTON_HISTORY)->click();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        noMemory.messages.clear();
        noMemory.failStart = true;
        noMemory.allocationFailed = false;
        c.act();
        // The start's own allocation failed, and the work did not run on a worker.
        EXPECT_TRUE(noMemory.allocationFailed);
        EXPECT_FALSE(noMemory.IsWorkerRunning());
        if (c.told.empty()) {
            EXPECT_TRUE(noMemory.messages.empty()) << noMemory.messages[0].text;
        } else {
            ASSERT_EQ(noMemory.messages.size(), 1U);
            EXPECT_EQ(noMemory.messages[0].text, c.told);
            EXPECT_EQ(noMemory.messages[0].kind, c.kind);
        }
        for (int id : {IDC_BUTTON_START, IDC_BUTTON_BROWSE_SRC, IDC_BUTTON_HISTORY})
            EXPECT_TRUE(noMemory.Control(id)->isEnabled()) << id;
    }
    EXPECT_EQ(convtest::ReadText(screen), screenText);
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_EQ(historyRows, 1);
}

// A folder for the new project that cannot be written is found out on the worker, when the project's folder
// is made in it: the start is refused in an error box naming the folder and why, nothing is made, the
// attempt is in the history, and the window is as before the start.
TEST_F(FailurePathsTest, AFolderThatRefusesTheNewProjectIsAnErrorAndNothingIsMade) {
    const fs::path state = temp.Path() / "state";
    stateHome.emplace("XDG_STATE_HOME", state.string());
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    const fs::path source = temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine");
    dlg->ApplySourceFile((source / "FillingLine.hmp").string());
    dlg->ApplyTargetFolder(out.string());
    std::string reason;
    {
        const convtest::ReadOnlyFolder readOnly(out);
        ASSERT_EQ(readOnly.Failure(), "");
        reason = SystemReason(readOnly.Error());
        Button(IDC_BUTTON_START)->click();
        ASSERT_TRUE(dlg->WaitForWorker());
    }
    ASSERT_EQ(dlg->messages.size(), 1U);
    EXPECT_EQ(dlg->messages[0].text, FormatLangText("STR_9004", out.string()) + ": " + reason);
    EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
    EXPECT_EQ(dlg->messages[0].kind, MessageKind::Critical);
    EXPECT_TRUE(fs::is_empty(out));
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, state / "mavo2qx" / "ConverHistory.xml"));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_TRUE(records[0].Failed);
    EXPECT_EQ(records[0].Reason, dlg->messages[0].text);
    for (int id : {IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_UPDATE_ADDR, IDC_BUTTON_OPEN_FOLDER})
        EXPECT_FALSE(dlg->Control(id)->isEnabled()) << id;
    for (int id : {IDC_BUTTON_START, IDC_BUTTON_BROWSE_SRC, IDC_BUTTON_BROWSE_DST, IDC_BUTTON_HISTORY})
        EXPECT_TRUE(dlg->Control(id)->isEnabled()) << id;
}

// A conversion whose record cannot be written stands; a warning says in one line that it is not in the
// history, and why.
TEST_F(FailurePathsTest, AConversionThatCannotBeRecordedSaysSo) {
    const fs::path history = temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml";
    const fs::path out = temp.Path() / "out";
    ASSERT_TRUE(ConvertWithHistory(history, "<other/>", out));

    ASSERT_EQ(dlg->messages.size(), 1U);
    EXPECT_EQ(dlg->messages[0].text,
              FormatLangText("STR_9920", FormatLangText("STR_9921", history.string())));
    EXPECT_EQ(dlg->messages[0].text.find('\n'), std::string::npos);
    EXPECT_EQ(dlg->messages[0].kind, MessageKind::Warning);
    EXPECT_TRUE(fs::is_regular_file(out / "FillingLine_QX_1" / "HMIProject.qx"));
    EXPECT_TRUE(Button(IDC_BUTTON_OPEN_REPORT)->isEnabled());
    EXPECT_EQ(convtest::ReadText(history), "<other/>");
    EXPECT_EQ(ShowForReal(*dlg, dlg->messages[0], "conversion-not-recorded-message"), QMessageBox::Warning);
}

// A damaged history is set aside for a new one: the status line says so, naming the file it is kept as, and
// the conversion stands, recorded in the new history.
TEST_F(FailurePathsTest, ADamagedHistorySetAsideIsSaidInTheStatusLine) {
    const fs::path history = temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml";
    const fs::path out = temp.Path() / "out";
    ASSERT_TRUE(ConvertWithHistory(history, "<historyTable><Prj", out));

    const QString note = QString::fromStdString(FormatLangText("STR_9925", history.string() + ".bad"));
    int said = 0;
    for (const QLabel* label : dlg->findChildren<QLabel*>())
        said += label->text() == note && !label->isHidden();
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_EQ(convtest::ReadText(history.string() + ".bad"), "<historyTable><Prj");
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, history));
    EXPECT_EQ(records.size(), 1U);
}

// The report page of the converted project: a page that is not there is not opened, and whatever keeps the
// page from showing the report is one message naming the file and why.
TEST_F(FailurePathsTest, AReportPageThatCannotBeShownIsOneMessageNamingTheFile) {
    const StoredProject stored = guitest::WriteStoredProject(temp.Path());
    dlg->LoadHistoryReport(stored.reportCopy);
    const fs::path folder = stored.projectDir / "ReportFile";
    const fs::path page = folder / "index.html";
    const fs::path data = folder / "data.js";
    const fs::path report = folder / "Report.xml";
    const std::string reportText = convtest::ReadText(report);
    const std::string oldData = "var data = {\"old\": 1}\n";
    const auto reportNewerThanData = [&] {
        fs::last_write_time(report, fs::last_write_time(data) + std::chrono::seconds(5));
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* textId; // nullptr: nothing is said
        fs::path named;
        std::string reason;    // a part of the reason
        bool opened;           // the page is opened
        bool dataKept = false; // data.js is as it was arranged
        const char* shot = "";
    };
    const Case cases[] = {
        {"no page", [&] { fs::remove(page); }, "STR_9853", page, "No such file or directory", false, false,
         "report-no-page"},
        {"a FIFO for the page",
         [&] {
             fs::remove(page);
             ASSERT_EQ(mkfifo(page.c_str(), 0600), 0);
         },
         "STR_9853", page, "not a regular file", false},
        {"a report that cannot be read, no page data", [&] { guitest::WriteFile(report, "<Report"); },
         "STR_9854", report, "", true, false, "report-unreadable"},
        {"a report that cannot be read, earlier page data",
         [&] {
             guitest::WriteFile(data, oldData);
             guitest::WriteFile(report, "<Report");
             reportNewerThanData();
         },
         "STR_9854", report, "", true, true},
        {"page data that cannot be written", [] {}, "STR_9855", data, "File too large", true, false,
         "report-data-unwritten"},
        {"page data newer than the report",
         [&] {
             guitest::WriteFile(data, oldData);
             fs::last_write_time(data, fs::last_write_time(report) + std::chrono::seconds(5));
         },
         nullptr,
         {},
         "",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(page);
        fs::remove(data);
        guitest::WriteFile(page, "<html></html>");
        guitest::WriteFile(report, reportText);
        c.arrange();
        dlg->messages.clear();
        dlg->started.clear();
        {
            // The report's page data is far larger than this.
            std::optional<convtest::FileSizeLimit> limit;
            if (std::string_view(c.what) == "page data that cannot be written")
                limit.emplace(16);
            Button(IDC_BUTTON_OPEN_REPORT)->click();
        }
        if (c.textId == nullptr) {
            EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
        } else {
            ASSERT_EQ(dlg->messages.size(), 1U);
            const guitest::CTestDlg::Message& message = dlg->messages[0];
            EXPECT_EQ(message.text.rfind(Opening(c.textId), 0), 0U) << message.text;
            EXPECT_NE(message.text.find(c.named.string()), std::string::npos) << message.text;
            EXPECT_NE(message.text.find(c.reason), std::string::npos) << message.text;
            EXPECT_EQ(message.caption, LangText("STR_1043"));
            EXPECT_EQ(message.kind, MessageKind::Critical);
            EXPECT_EQ(ShowForReal(*dlg, message, c.shot), QMessageBox::Critical);
        }
        if (c.opened) {
            ASSERT_EQ(dlg->started.size(), 1U);
            EXPECT_EQ(dlg->started[0].Program, "xdg-open");
            EXPECT_EQ(dlg->started[0].Args, std::vector<std::string>{page.string()});
            EXPECT_EQ(dlg->started[0].WorkDir, folder);
        } else {
            EXPECT_TRUE(dlg->started.empty());
        }
        if (c.dataKept) {
            EXPECT_EQ(convtest::ReadText(data), oldData);
        }
        fs::remove(page);
    }

    // Page data older than the report (an address update saved the report since) is made again.
    guitest::WriteFile(page, "<html></html>");
    guitest::WriteFile(data, oldData);
    reportNewerThanData();
    dlg->messages.clear();
    Button(IDC_BUTTON_OPEN_REPORT)->click();
    EXPECT_TRUE(dlg->messages.empty());
    EXPECT_NE(convtest::ReadText(data).find("screen 1"), std::string::npos);
}

// An editor that cannot open the project under Wine, or a Wine that is not there, is told; the dialog does
// not wait for the editor to end.
TEST_F(FailurePathsTest, EditorsThatFailAreTold) {
    const fs::path source = temp.Path() / "My Projects" / "A" / "A.hmp";
    guitest::WriteFile(source, "<project/>");
    dlg->ApplySourceFile(source.string());
    dlg->spawn = true;
    struct Case {
        const char* what;
        std::optional<int> exitCode; // none: no wine on PATH
    };
    const Case cases[] = {{"the editor ends with an error", 1}, {"no wine", std::nullopt}, {"it runs", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->messages.clear();
        const fs::path bin = temp.Path() / ("bin-" + std::to_string(c.exitCode.value_or(-1)));
        fs::create_directories(bin);
        if (c.exitCode)
            PutProgram(bin, "wine", *c.exitCode);
        {
            const ScopedEnv path("PATH", bin.string());
            dlg->OnBnClickedButtonOpenPrj();
        }
        if (c.exitCode) {
            // The editor runs on its own until it is let go: nothing is said while it runs, however often
            // the dialog looks at it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(bin / "wine.args"); }, 60000));
            QTest::qWait(300);
            EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
            std::ofstream(bin / "wine.go").close();
        }
        // Whatever the dialog says of the editor's end is said once it has seen that end.
        ASSERT_TRUE(dlg->WaitUntilEndsSeen());
        if (c.exitCode == 0) {
            EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
            continue;
        }
        ASSERT_EQ(dlg->messages.size(), 1U);
        const std::string reason =
            c.exitCode
                ? FormatLangText("STR_9858", "wine", *c.exitCode)
                : FormatLangText("STR_9859", "wine",
                                 SystemReason(std::make_error_code(std::errc::no_such_file_or_directory)));
        const guitest::CTestDlg::Message& message = dlg->messages[0];
        EXPECT_EQ(message.text,
                  FormatLangText(c.exitCode ? "STR_9857" : "STR_9856", reason, Editor(), source.string()));
        EXPECT_EQ(message.caption, LangText("STR_1043"));
        EXPECT_EQ(message.kind, MessageKind::Critical);
        EXPECT_EQ(ShowForReal(*dlg, message, c.exitCode ? "editor-exit-1" : "editor-no-wine"),
                  QMessageBox::Critical);
    }
}

} // namespace
