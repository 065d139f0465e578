// The main dialog where a new user stumbles: where the converted project is, Qt's own texts in the
// interface language, the tab order, a report page or folder that no program can open, and a source
// project that cannot be read.
#include "app/gui/qttranslations.h"
#include "foundation/language.h"
#include "guitest.h"
#include "support/convtest.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// PATH for one test, put back afterwards.
class ScopedPath {
public:
    explicit ScopedPath(const fs::path& folder) {
        if (const char* old = std::getenv("PATH"))
            m_old = old;
        setenv("PATH", folder.c_str(), 1);
    }
    ~ScopedPath() {
        if (m_old)
            setenv("PATH", m_old->c_str(), 1);
        else
            unsetenv("PATH");
    }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> m_old;
};

class DialogUsageTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    // Records the programs the dialog starts, and starts them.
    std::unique_ptr<guitest::CSpawnTestDlg> dlg = std::make_unique<guitest::CSpawnTestDlg>();
    fs::path out;

    void SetUp() override {
        dlg->spawn = true;
        ASSERT_TRUE(dlg->OnInitDialog());
        out = temp.Path() / "out";
        fs::create_directory(out);
    }

    QLineEdit* NewProjectEdit() const { return qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_NEW_PRJ)); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(dlg->Control(id)); }

    // A stand-in for xdg-open in a folder of its own: it writes its arguments beside itself and ends with
    // `code`, as xdg-open does (0 opened, 3 no program found for the file, 4 that program failed).
    fs::path PutOpener(int code) const {
        const fs::path bin = temp.Path() / ("bin" + std::to_string(code));
        fs::create_directories(bin);
        const fs::path script = bin / "xdg-open";
        std::ofstream(script)
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" \"$0.args\"\nexit "
            << code << "\n";
        chmod(script.c_str(), 0755);
        return bin;
    }

    // The sample project converted in the dialog into `out`; the source project file.
    fs::path ConvertSample() {
        const fs::path file =
            temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine") / "FillingLine.hmp";
        dlg->ApplySourceFile(file.string());
        dlg->ApplyTargetFolder(out.string());
        Button(IDC_BUTTON_START)->click();
        EXPECT_TRUE(dlg->WaitForWorker());
        return file;
    }
};

TEST_F(DialogUsageTest, TheConvertedProjectIsNamedAndItsFolderOpens) {
    EXPECT_TRUE(NewProjectEdit()->text().isEmpty());
    EXPECT_FALSE(Button(IDC_BUTTON_OPEN_FOLDER)->isEnabled());

    ConvertSample();
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    const fs::path project = out / "FillingLine_QX_1";
    EXPECT_EQ(NewProjectEdit()->text().toStdString(), project.string());
    // The end of the path, the new folder's own name, is what the field shows.
    EXPECT_EQ(NewProjectEdit()->cursorPosition(), NewProjectEdit()->text().size());
    EXPECT_TRUE(Button(IDC_BUTTON_OPEN_FOLDER)->isEnabled());
    // The chosen folder stays what it was: the next conversion goes there too.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_DST_DIR))->text().toStdString(), out.string());

    // Choosing another folder for the next project leaves the row naming the converted one.
    dlg->ApplyTargetFolder(temp.Path().string());
    const fs::path bin = PutOpener(0);
    {
        const ScopedPath path(bin);
        Button(IDC_BUTTON_OPEN_FOLDER)->click();
    }
    ASSERT_EQ(dlg->started.size(), 1U);
    EXPECT_EQ(dlg->started[0].Program, "xdg-open");
    ASSERT_TRUE(dlg->WaitUntilEndsSeen());
    EXPECT_EQ(convtest::ReadText(bin / "xdg-open.args"), project.string() + "\n");
    EXPECT_TRUE(dlg->messages.empty());

    // A failed conversion names no project.
    pugi::xml_document doc;
    const fs::path source = temp.Path() / "FillingLine" / "FillingLine.hmp";
    ASSERT_TRUE(doc.load_file(source.c_str()));
    doc.select_node("/project/HmiSet").node().attribute("Width") = 239;
    ASSERT_TRUE(doc.save_file(source.c_str()));
    dlg->ApplySourceFile(source.string());
    dlg->ApplyTargetFolder(out.string());
    Button(IDC_BUTTON_START)->click();
    ASSERT_TRUE(dlg->WaitForWorker());
    EXPECT_TRUE(NewProjectEdit()->text().isEmpty());
    EXPECT_FALSE(Button(IDC_BUTTON_OPEN_FOLDER)->isEnabled());
}

// Folders named in CP936 bytes (made on Chinese Windows and unpacked here): the fields show their names
// decoded, and the folder opened is the one on the disk.
TEST_F(DialogUsageTest, FoldersNamedInCp936AreShownReadablyAndOpenedAsTheyAre) {
    const std::string factory = "\xb9\xa4\xb3\xa7"; // "工厂" in CP936
    const std::string output = "\xca\xe4\xb3\xf6";  // "输出"
    const fs::path sourceDir = temp.Path() / factory / "FillingLine";
    fs::create_directories(sourceDir.parent_path());
    fs::copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine", sourceDir, fs::copy_options::recursive);
    const fs::path target = temp.Path() / output;
    fs::create_directory(target);
    dlg->ApplySourceFile((sourceDir / "FillingLine.hmp").string());
    dlg->ApplyTargetFolder(target.string());
    const std::string shownTemp = temp.Path().string();
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_SRC_PATH))->text().toStdString(),
              shownTemp + "/工厂/FillingLine/FillingLine.hmp");
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg->Control(IDC_EDIT_DST_DIR))->text().toStdString(),
              shownTemp + "/输出");

    Button(IDC_BUTTON_START)->click();
    ASSERT_TRUE(dlg->WaitForWorker());
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    const fs::path project = target / "FillingLine_QX_1";
    ASSERT_TRUE(fs::is_directory(project));
    EXPECT_EQ(NewProjectEdit()->text().toStdString(), shownTemp + "/输出/FillingLine_QX_1");
    const fs::path bin = PutOpener(0);
    {
        const ScopedPath path(bin);
        Button(IDC_BUTTON_OPEN_FOLDER)->click();
    }
    ASSERT_TRUE(dlg->WaitUntilEndsSeen());
    EXPECT_EQ(convtest::ReadText(bin / "xdg-open.args"), project.string() + "\n");
    EXPECT_TRUE(dlg->messages.empty());
}

// When nothing can show the report page or the folder, the dialog says so, with the reason and the path to
// open by hand; when the opener did its work, nothing is said.
TEST_F(DialogUsageTest, OpenersThatFailAreReported) {
    ConvertSample();
    ASSERT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
    const fs::path project = out / "FillingLine_QX_1";
    const fs::path page = project / "ReportFile" / "index.html";
    struct Case {
        const char* what;
        std::optional<int> exitCode; // none: no xdg-open at all
        int button;
        fs::path target;
    };
    const Case cases[] = {
        {"no browser for the page", 3, IDC_BUTTON_OPEN_REPORT, page},
        {"the browser failed", 4, IDC_BUTTON_OPEN_REPORT, page},
        {"xdg-open missing", std::nullopt, IDC_BUTTON_OPEN_REPORT, page},
        {"no file manager", 3, IDC_BUTTON_OPEN_FOLDER, project},
        {"page opened", 0, IDC_BUTTON_OPEN_REPORT, page},
        {"folder opened", 0, IDC_BUTTON_OPEN_FOLDER, project},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dlg->messages.clear();
        const fs::path bin = c.exitCode ? PutOpener(*c.exitCode) : temp.Path() / "empty-bin";
        fs::create_directories(bin);
        {
            const ScopedPath path(bin);
            Button(c.button)->click();
        }
        // Whatever the dialog says of the opener's end is said once it has seen that end.
        ASSERT_TRUE(dlg->WaitUntilEndsSeen());
        if (c.exitCode == 0) {
            EXPECT_TRUE(fs::exists(bin / "xdg-open.args"));
            fs::remove(bin / "xdg-open.args");
            EXPECT_TRUE(dlg->messages.empty()) << dlg->messages[0].text;
            continue;
        }
        ASSERT_EQ(dlg->messages.size(), 1U);
        const std::string& text = dlg->messages[0].text;
        EXPECT_NE(text.find(c.target.string()), std::string::npos) << text;
        EXPECT_NE(text.find("xdg-open"), std::string::npos) << text;
        if (c.exitCode)
            EXPECT_NE(text.find(std::to_string(*c.exitCode)), std::string::npos) << text;
        else
            EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
        EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
    }
}

// Tab visits the controls row by row from the top, and each row from left to right.
TEST_F(DialogUsageTest, TabFollowsTheScreenOrder) {
    for (int id : {IDC_BUTTON_UPDATE_ADDR, IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_START, IDC_BUTTON_HISTORY,
                   IDC_BUTTON_PRJ_INFO, IDC_BUTTON_OPEN_FOLDER, IDC_BUTTON_OPEN_PRJ, IDC_BUTTON_OPEN_NEW_PRJ})
        dlg->Control(id)->setEnabled(true);
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->Control(IDC_EDIT_SRC_PATH)->setFocus();

    // The dialog's controls in the order Tab reaches them, once round.
    std::vector<int> visited;
    for (int step = 0; step < 60; ++step) {
        QWidget* focus = dlg->focusWidget();
        ASSERT_NE(focus, nullptr);
        for (int id : dlg->ChildControlIds())
            if (dlg->Control(id) == focus && std::find(visited.begin(), visited.end(), id) == visited.end())
                visited.push_back(id);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    const std::vector<int> rows[] = {
        {IDC_EDIT_SRC_PATH, IDC_BUTTON_BROWSE_SRC},
        {IDC_EDIT_DST_DIR, IDC_BUTTON_BROWSE_DST},
        {IDC_EDIT_NEW_PRJ, IDC_BUTTON_OPEN_FOLDER},
        {IDC_COMBO_MAVO_EDITOR, IDC_BUTTON_OPEN_PRJ},
        {IDC_COMBO_QX_EDITOR, IDC_BUTTON_OPEN_NEW_PRJ},
        {IDC_BUTTON_UPDATE_ADDR, IDC_BUTTON_OPEN_REPORT, IDC_BUTTON_START, IDC_BUTTON_HISTORY,
         IDC_BUTTON_PRJ_INFO},
    };
    std::vector<int> expected;
    for (const std::vector<int>& row : rows) {
        // Each row as it stands on the screen, from left to right.
        std::vector<int> byPosition = row;
        std::sort(byPosition.begin(), byPosition.end(), [&](int a, int b) {
            return dlg->Control(a)->mapTo(dlg.get(), QPoint()).x() <
                   dlg->Control(b)->mapTo(dlg.get(), QPoint()).x();
        });
        EXPECT_EQ(byPosition, row) << "the row's screen order";
        expected.insert(expected.end(), row.begin(), row.end());
    }
    std::vector<int> reached;
    for (int id : visited)
        if (std::find(expected.begin(), expected.end(), id) != expected.end())
            reached.push_back(id);
    EXPECT_EQ(reached, expected);
}

// A source project that cannot be read is refused at once: no question naming the panels of the project
// read before, nothing created. The message names the file and, for one that is no XML, why it did not load
// (the parser's words of the interface language).
TEST_F(DialogUsageTest, AnUnreadableSourceIsRefusedBeforeTheQuestion) {
    const fs::path good =
        temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine") / "FillingLine.hmp";
    dlg->ApplySourceFile(good.string());
    dlg->ApplyTargetFolder(out.string());
    dlg->answer = false;
    Button(IDC_BUTTON_START)->click();
    ASSERT_EQ(dlg->questions.size(), 1U);

    struct Case {
        const char* what;
        const char* text;
        const char* reason; // the id of the parser's words after the file; null when it loaded
    };
    const Case cases[] = {
        {"not XML", "<project><HmiSet Type=\"MAVO 405K\"", "STR_9760"},
        {"no panel settings", "<?xml version=\"1.0\"?><project><PlcSet/></project>", nullptr},
        {"empty", "", "STR_9765"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path bad = temp.Path() / "Broken" / "Broken.hmp";
        fs::create_directories(bad.parent_path());
        std::ofstream(bad, std::ios::binary) << c.text;
        dlg->messages.clear();
        dlg->ApplySourceFile(bad.string());
        dlg->ApplyTargetFolder(out.string());
        dlg->answer = true;
        Button(IDC_BUTTON_START)->click();
        EXPECT_EQ(dlg->questions.size(), 1U);
        ASSERT_EQ(dlg->messages.size(), 1U);
        const std::string message = LangText("STR_1016") + ": " + bad.string();
        if (c.reason == nullptr)
            EXPECT_EQ(dlg->messages[0].text, message);
        else
            EXPECT_TRUE(dlg->messages[0].text.starts_with(message + ": " + LangText(c.reason)))
                << dlg->messages[0].text;
        EXPECT_EQ(dlg->messages[0].caption, LangText("STR_1043"));
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_FALSE(dlg->IsWorkerRunning());
    }
}

// Qt's own texts (message box buttons, the file chooser) speak the interface language. The Chinese texts
// are those of Qt's own translation.
TEST(QtTranslationsTest, QtsOwnTextsFollowTheInterfaceLanguage) {
    const QLocale before;
    struct Case {
        int languageId;
        const char* yes;
        const char* no;
        const char* cancel;
        const char* folder; // the file chooser's type of a folder
    };
    const Case cases[] = {{0, "是(&Y)", "否(&N)", "取消", "文件夹"}, {1, "&Yes", "&No", "Cancel", "Folder"}};
    convtest::TempFolder temp;
    fs::create_directory(temp.Path() / "sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageId);
        ASSERT_TRUE(InstallQtTranslations(*qApp, c.languageId));
        QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), c.yes);
        EXPECT_EQ(box.button(QMessageBox::No)->text().toStdString(), c.no);
        QFileDialog chooser;
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        const auto* buttons = chooser.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
        EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), c.cancel);
        // Qt's own translation lacks the type column's "Folder".
        QFileSystemModel files;
        QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
        const QModelIndex root = files.setRootPath(QString::fromStdString(temp.Path().string()));
        ASSERT_TRUE(loaded.wait(10000));
        ASSERT_EQ(files.rowCount(root), 1);
        EXPECT_EQ(files.type(files.index(0, 0, root)).toStdString(), c.folder);
    }
    QLocale::setDefault(before);
}

} // namespace
