// Shared pieces of the dialog's tests: one QApplication for the process (made when the tests run, on the
// offscreen platform), the program's data folder of the build tree, a private state folder, and a dialog
// whose messages, questions and file choosers are recorded instead of shown.
#pragma once

#include "app/gui/maindlg.h"
#include "app/gui/treelistdisplay.h"
#include "foundation/language.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace guitest {

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The rows a model shows below `parent`, each before its children (column 0).
inline void AppendRows(const QAbstractItemModel& model, const QModelIndex& parent,
                       std::vector<QModelIndex>& out) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        out.push_back(index);
        AppendRows(model, index, out);
    }
}
inline std::vector<QModelIndex> ShownRows(const QAbstractItemModel& model) {
    std::vector<QModelIndex> rows;
    AppendRows(model, QModelIndex(), rows);
    return rows;
}
inline std::string TextOf(const QModelIndex& index, int column = 0) {
    return index.siblingAtColumn(column).data().toString().toStdString();
}
// How deep a row stands: 1 at the top.
inline int DepthOf(QModelIndex index) {
    int depth = 0;
    for (; index.isValid(); index = index.parent())
        ++depth;
    return depth;
}

// Hides a tooltip at once (QToolTip::hideText lets it fade out a while later).
inline void HideToolTipNow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel"))
            widget->hide();
}

// The part of a page's cell where the caption of a row of the tree model stands: after the indentation a
// tree view gives a row of its depth, branch included.
inline QRect CaptionArea(const CTreeListDisplay& view, const QModelIndex& treeIndex) {
    const QRect cell = view.visualRect(view.ViewIndex(treeIndex));
    return cell.adjusted(DepthOf(treeIndex) * view.indentation(), 0, 0, 0);
}

// Whether the caption of a row of the tree model can be read where the page shows it: whole in its cell
// (the text, with the margins the view draws beside it, within the cell and the view), or else whole in
// the row's tooltip. `why` tells what was found when it is not whole in its cell.
inline bool Readable(CTreeListDisplay& view, const QModelIndex& treeIndex, std::string& why) {
    view.scrollTo(view.ViewIndex(treeIndex));
    const QRect area = CaptionArea(view, treeIndex);
    const QString caption = treeIndex.data().toString();
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int textWidth = view.fontMetrics().horizontalAdvance(caption);
    why.clear();
    if (area.left() >= 0 && textWidth + 2 * margin <= area.width() && area.right() < view.viewport()->width())
        return true;
    HideToolTipNow();
    const QPoint at = area.center();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    const QString tip =
        QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText() : QString();
    HideToolTipNow();
    why = "cut at " + std::to_string(area.width()) + " px for " + std::to_string(textWidth) +
          " px, tooltip \"" + tip.toStdString() + "\"";
    return tip == caption;
}

// The machine registry of a Wine prefix whose uninstall keys list three editors: Mavo (C:\Mavo), MavoU
// (C:\MavoU) and QX (C:\QX, in the 32-bit view). Which of them are found is decided by the files a test
// puts into the prefix's drive_c: the marker of each kind, and its editor program.
inline constexpr char kEditorsSystemReg[] = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mavo] 1700000000
"DisplayName"="Mavo Designer 3"
"InstallLocation"="C:\\Mavo\\"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MavoU] 1700000000
"DisplayName"="Mavo Designer U"
"InstallLocation"="C:\\MavoU"

[Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QX] 1700000000
"DisplayName"="QX Designer"
"InstallLocation"="C:\\QX\\"
)";

// With MAVO_GUI_SHOTS naming a folder, a window is saved there as a picture, NAME-zh.png or NAME-en.png by
// the interface language, to be looked at; without it, or without a name, nothing is saved.
inline void SaveShot(QWidget& widget, const std::string& name) {
    const char* folder = std::getenv("MAVO_GUI_SHOTS");
    if (folder == nullptr || name.empty())
        return;
    const std::string language = GetLanguageTable().GetLanguageId() == 1 ? "en" : "zh";
    widget.grab().save(QString::fromStdString(folder + ("/" + name + "-" + language + ".png")));
}

// Passes a conversion's reports on to the window, and holds the worker at the first item `holdAt` picks until
// it is let go: a test acts while the conversion is known to stand there, whatever the machine's speed.
class CHoldingSink final : public IReportSink {
public:
    explicit CHoldingSink(IReportSink& next) : m_next(next) {}

    // Set before the worker starts; called on the worker's thread.
    std::function<bool(const _ReportItemInfo&)> holdAt;

    void Item(const _ReportItemInfo& item, std::optional<int> option) override {
        if (holdAt && holdAt(item)) {
            std::unique_lock lock(m_mutex);
            if (m_state == State::Waiting) {
                m_state = State::Held;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_state == State::LetGo; });
            }
        }
        m_next.Item(item, option);
    }
    void Progress(int percent) override { m_next.Progress(percent); }
    void Finished(bool succeeded, std::string_view failureText) override {
        m_next.Finished(succeeded, failureText);
    }

    // Whether the worker stands held, waiting at most `limit` for it.
    bool WaitUntilHeld(std::chrono::milliseconds limit = std::chrono::minutes(5)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [this] { return m_state == State::Held; });
    }
    // Lets the worker go on, and holds it no more.
    void LetGo() {
        const std::lock_guard lock(m_mutex);
        m_state = State::LetGo;
        m_changed.notify_all();
    }

private:
    enum class State { Waiting, Held, LetGo };
    IReportSink& m_next;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Waiting;
};

class CTestDlg : public CMavo2QXDlg {
public:
    // A worker that reports to `held` goes on, and ends before `held` goes.
    ~CTestDlg() override {
        held.LetGo();
        if (held.holdAt)
            JoinWorker();
    }

    struct Message {
        std::string text;
        std::string caption;
        MessageKind kind = MessageKind::Information;
    };
    std::vector<Message> messages;
    std::vector<std::string> questions;
    bool answer = true;
    std::function<void()> onQuestion; // runs while the question is asked
    bool realQuestions = false;       // questions are shown as the dialog shows them, and answered there
    std::string chosenFile;
    std::string chosenFolder;

    void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) override {
        messages.push_back({text, caption, kind});
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        questions.push_back(text);
        if (realQuestions)
            return CMavo2QXDlg::AskYesNo(text, caption);
        if (onQuestion)
            onQuestion();
        return answer;
    }
    std::string ChooseSourceFile(const std::string& /*startDir*/) override { return chosenFile; }
    std::string ChooseTargetFolder(const std::string& /*title*/, const std::string& /*startDir*/) override {
        return chosenFolder;
    }

    // Lets the worker run until it has ended and its events are taken; false after the time limit.
    bool WaitForWorker(int milliseconds = 300000) {
        return QTest::qWaitFor([this] { return !IsWorkerRunning(); }, milliseconds);
    }

    // Waits, without turning the event loop, until the work of every worker started so far has returned:
    // all it reported waits to be taken. False after the time limit.
    bool WaitForWorkToEnd(std::chrono::milliseconds limit = std::chrono::minutes(5)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_workEnded.load() < m_workStarted.load()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Where it is to hold the worker (holdAt set before the start), a conversion's reports pass `held` on
    // their way to the window.
    CHoldingSink held{CMavo2QXDlg::ConversionSink()};
    IReportSink& ConversionSink() override { return held.holdAt ? held : CMavo2QXDlg::ConversionSink(); }

    std::error_code StartThread(std::thread& thread, std::function<void()> work) override {
        ++m_workStarted;
        const std::error_code ec = CMavo2QXDlg::StartThread(thread, [this, work = std::move(work)] {
            work();
            ++m_workEnded;
        });
        if (ec)
            --m_workStarted;
        return ec;
    }

private:
    std::atomic<int> m_workStarted{0};
    std::atomic<int> m_workEnded{0};
};

// A dialog that records the programs it starts. With `spawn` it starts them; otherwise a start fails with
// `startError`, or the program ends at once with `exitCode` (none: it runs on).
class CSpawnTestDlg : public CTestDlg {
public:
    std::vector<SpawnRequest> started;
    // The ends of the programs started, as the dialog watches them: it lets go of an end once it has seen
    // it, and has said by then whatever it says of it.
    std::vector<std::weak_ptr<ProgramEnd>> ends;
    bool spawn = false;
    std::error_code startError;
    std::optional<int> exitCode;

    // Lets the event loop turn until the dialog has seen the end of every program it started; false after
    // the time limit.
    bool WaitUntilEndsSeen(int milliseconds = 120000) {
        return QTest::qWaitFor(
            [this] {
                return std::all_of(ends.begin(), ends.end(),
                                   [](const std::weak_ptr<ProgramEnd>& end) { return end.expired(); });
            },
            milliseconds);
    }

    std::error_code RunProgram(const SpawnRequest& request, std::shared_ptr<ProgramEnd> end) override {
        started.push_back(request);
        ends.push_back(end);
        if (spawn)
            return CMavo2QXDlg::RunProgram(request, std::move(end));
        if (end && exitCode && !startError) {
            end->exitCode = *exitCode;
            end->ended = true;
        }
        return startError;
    }
};

} // namespace guitest
