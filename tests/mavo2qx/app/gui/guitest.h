// Shared pieces of the dialog's tests: one QApplication for the process (made when the tests run, on the
// offscreen platform), the program's data folder of the build tree, a private state folder, and a dialog
// whose messages, questions and file choosers are recorded instead of shown.
#pragma once

#include "app/gui/maindlg.h"
#include "foundation/language.h"

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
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

class CTestDlg : public CMavo2QXDlg {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageKind kind = MessageKind::Information;
    };
    std::vector<Message> messages;
    std::vector<std::string> questions;
    bool answer = true;
    std::function<void()> onQuestion; // runs while the question is asked
    std::string chosenFile;
    std::string chosenFolder;

    void ShowMessage(const std::string& text, const std::string& caption, MessageKind kind) override {
        messages.push_back({text, caption, kind});
    }
    bool AskYesNo(const std::string& text, const std::string& /*caption*/) override {
        questions.push_back(text);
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
};

// A dialog that records the programs it starts. With `spawn` it starts them; otherwise a start fails with
// `startError`, or the program ends at once with `exitCode` (none: it runs on).
class CSpawnTestDlg : public CTestDlg {
public:
    std::vector<SpawnRequest> started;
    bool spawn = false;
    std::error_code startError;
    std::optional<int> exitCode;
    std::error_code RunProgram(const SpawnRequest& request, std::shared_ptr<ProgramEnd> end) override {
        started.push_back(request);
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
