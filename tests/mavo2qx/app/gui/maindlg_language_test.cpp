// One language at a time: every text the dialog shows speaks the interface language of the run (this program
// runs once per language). The controls and result pages with their tooltips and the lists' place holders,
// the window's menu, the About box, the file chooser, the history dialog and the messages and questions of
// its refusals are walked. In English no Chinese character appears; in Chinese no text of the English
// language file appears where the Chinese file has words of its own.
#include "app/gui/hismsgdisplaydlg.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "guitest.h"
#include "storedproject.h"
#include "support/convtest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <pugixml.hpp>

namespace fs = std::filesystem;
using guitest::SaveShot;

namespace {

// Han characters, the CJK punctuation and the full-width forms ("，", "：", "（").
bool HasCjk(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
    });
}

// The texts of a language file by id: string entries by their id, dialog entries as "<dialog>/<control>".
std::map<std::string, std::string> LanguageFileTexts(const char* file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((GetDataPath("Language") / file).c_str())) << file;
    std::map<std::string, std::string> texts;
    for (const pugi::xpath_node& node : doc.select_nodes("//Sub/IDS")) {
        const pugi::xml_attribute first = node.node().first_attribute();
        texts[first.name()] = first.value();
    }
    for (const pugi::xpath_node& node : doc.select_nodes("//Dlg/IDS"))
        texts[std::string(node.parent().attribute("DlgId").value()) + "/" +
              node.node().attribute("ID").value()] = node.node().attribute("String").value();
    return texts;
}

// What an English text must not be in the Chinese dialog: the whole text of every English entry whose
// Chinese twin differs, and of a template its words before the first argument (when they say something).
struct EnglishTexts {
    std::vector<QString> whole;
    std::vector<QString> openings;

    EnglishTexts() {
        const std::map<std::string, std::string> chinese = LanguageFileTexts("Chinese.xml");
        for (const auto& [id, text] : LanguageFileTexts("English.xml")) {
            const auto twin = chinese.find(id);
            if (twin == chinese.end() || twin->second == text)
                continue;
            const std::size_t argument = text.find('%');
            if (argument == std::string::npos)
                whole.push_back(QString::fromStdString(text));
            else if (argument >= 4)
                openings.push_back(QString::fromStdString(text.substr(0, argument)));
        }
    }

    // The English text a shown text is, or starts with; empty when none.
    QString In(const QString& shown) const {
        for (const QString& text : whole)
            if (shown == text || shown == QString(text).remove(QLatin1Char('&')))
                return text;
        for (const QString& opening : openings)
            if (shown.startsWith(opening))
                return opening;
        return {};
    }
};

// Every text a window shows: its title, and of each widget in it its text, tooltip, place holder, items,
// header and tab texts, menu entries and message.
QStringList ShownTexts(QWidget* window) {
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty())
            texts << text;
    };
    add(window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        add(widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(button->text());
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            add(edit->text());
            add(edit->placeholderText());
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            add(combo->placeholderText());
            for (int i = 0; i < combo->count(); ++i)
                add(combo->itemText(i));
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column)
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(column)) {
                    add(header->text());
                    add(header->toolTip());
                }
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (const QTableWidgetItem* cell = table->item(row, column)) {
                        add(cell->text());
                        add(cell->toolTip());
                    }
        }
        if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            QList<QTreeWidgetItem*> items{tree->headerItem()};
            for (int i = 0; i < items.size(); ++i) {
                for (int column = 0; column < tree->columnCount(); ++column) {
                    add(items[i]->text(column));
                    add(items[i]->toolTip(column));
                    // What a delegate draws in place of the text (a failed conversion's reason).
                    add(items[i]->data(column, Qt::UserRole).toString());
                }
                const QTreeWidgetItem* parent = i == 0 ? tree->invisibleRootItem() : items[i];
                for (int child = 0; child < parent->childCount(); ++child)
                    items << parent->child(child);
            }
        }
        if (auto* menu = qobject_cast<QMenu*>(widget))
            for (const QAction* action : menu->actions())
                add(action->text());
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            add(box->text());
    }
    return texts;
}

// The texts of the modal window or popup that `open` shows, taken once it is up, and the window closed.
QStringList TextsOfWindowOpenedBy(QWidget* owner, const std::function<void()>& open,
                                  const std::string& shot) {
    QStringList texts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activePopupWidget();
        if (window == nullptr)
            window = QApplication::activeModalWidget();
        if (window == nullptr || window == owner)
            return;
        timer.stop();
        texts = ShownTexts(window);
        SaveShot(*window, shot);
        window->close();
    });
    timer.start(50);
    open();
    return texts;
}

TEST(OneLanguageTest, EveryTextOfTheDialogSpeaksTheInterfaceLanguage) {
    convtest::TempFolder temp;
    // A Mavo editor that can be started, and a QX editor whose program is gone: named, not offered.
    const fs::path prefix = temp.Path() / "pfx";
    guitest::WriteFile(prefix / "system.reg", guitest::kEditorsSystemReg);
    for (const char* file : {"Mavo/Mimic.exe", "Mavo/Desk.exe", "QX/PanelRt.exe"})
        guitest::WriteFile(prefix / "drive_c" / file, "");
    const guitest::ScopedEnv home("HOME", temp.Path().string());
    const guitest::ScopedEnv winePrefix("WINEPREFIX", prefix.string());

    guitest::CSpawnTestDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    dlg.resize(900, 640);
    QStringList texts;
    const auto press = [&dlg](int id) { qobject_cast<QAbstractButton*>(dlg.Control(id))->click(); };

    // Refusals before a project is chosen, and of a project that is gone.
    press(IDC_BUTTON_START);
    press(IDC_BUTTON_PRJ_INFO);
    dlg.ApplySourceFile((temp.Path() / "gone" / "Gone.hmp").string());
    press(IDC_BUTTON_OPEN_PRJ);
    press(IDC_BUTTON_PRJ_INFO);
    // A new project inside the source project's folder.
    const fs::path source = temp.Path() / "Line" / "Line.hmp";
    guitest::WriteFile(source, R"(<project><HmiSet Type="MAVO 7" Width="800" Height="480"/></project>)");
    fs::create_directory(temp.Path() / "Line" / "screens");
    dlg.ApplySourceFile(source.string());
    dlg.ApplyTargetFolder((temp.Path() / "Line" / "screens").string());
    press(IDC_BUTTON_START);
    ASSERT_FALSE(dlg.messages.empty());
    const guitest::CTestDlg::Message refusal = dlg.messages.back();

    // A converted project shown from its report, made in the other language: the note on its language,
    // the register page with its hint, the address update's advice, and a folder that no program opens.
    const guitest::StoredProject stored =
        guitest::WriteStoredProject(temp.Path(), GetLanguageTable().GetLanguageId() == 0 ? "en" : "zh");
    dlg.LoadHistoryReport(stored.reportCopy);
    ASSERT_GT(dlg.RegisterList()->rowCount(), 0);
    dlg.SetActiveTab(kPageAll);
    press(IDC_BUTTON_UPDATE_ADDR);
    press(IDC_BUTTON_UPDATE_ADDR);
    dlg.exitCode = 3;
    press(IDC_BUTTON_OPEN_FOLDER);
    const std::size_t told = dlg.messages.size() + 1;
    ASSERT_TRUE(dlg.WaitUntilEndsSeen());
    ASSERT_EQ(dlg.messages.size(), told);
    for (const guitest::CTestDlg::Message& message : dlg.messages)
        texts << QString::fromStdString(message.text) << QString::fromStdString(message.caption);
    for (const std::string& question : dlg.questions)
        texts << QString::fromStdString(question);

    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    SaveShot(dlg, "language-dialog");
    texts << ShownTexts(&dlg);
    texts << TextsOfWindowOpenedBy(
        &dlg,
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                                    dlg.mapToGlobal(QPoint(20, 20)));
            QApplication::sendEvent(&dlg, &event);
        },
        "language-menu");
    texts << TextsOfWindowOpenedBy(
        &dlg, [&] { dlg.ShowAboutBox(); }, "language-about");
    texts << TextsOfWindowOpenedBy(
        &dlg, [&] { dlg.CMavo2QXDlg::ChooseSourceFile(temp.Path().string()); }, "language-file-chooser");
    texts << TextsOfWindowOpenedBy(
        &dlg, [&] { dlg.CMavo2QXDlg::ShowMessage(refusal.text, refusal.caption, refusal.kind); },
        "language-refusal");
    std::vector<_tagHistoryRecord> records{
        {"2024-01-02 10:00:00", source.string(), (temp.Path() / "Line_QX_1").string()},
        {"2024-01-03 10:00:00", source.string(), "", true, LangText("STR_1050")}};
    CHisMsgDisplayDlg history(records, &dlg);
    ASSERT_TRUE(history.OnInitDialog());
    history.List()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    history.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&history));
    SaveShot(history, "language-history");
    texts << ShownTexts(&history);
    history.hide();

    // Each window was walked, and the texts of the language file are there to be judged.
    ASSERT_GT(texts.size(), 100);
    EXPECT_TRUE(texts.contains(QString::fromStdString(LangText("STR_9877"))));
    EXPECT_TRUE(texts.contains(QString::fromStdString(LangText("STR_9885"))));
    EXPECT_TRUE(texts.contains(QString::fromStdString(LangText("STR_9889"))));
    EXPECT_TRUE(texts.contains(QString::fromStdString(LangText("STR_9884"))));
    if (GetLanguageTable().GetLanguageId() == 1) {
        for (const QString& text : texts)
            EXPECT_FALSE(HasCjk(text)) << text.toStdString();
    } else {
        const EnglishTexts english;
        ASSERT_FALSE(english.whole.empty());
        for (const QString& text : texts)
            EXPECT_TRUE(english.In(text).isEmpty())
                << text.toStdString() << " is the English " << english.In(text).toStdString();
    }
}

} // namespace
