// Shared pieces of the dialog's tests: one QApplication for the process (made when the tests run, on the
// offscreen platform), the program's data folder of the build tree, a private state folder, and a dialog
// whose messages, questions and file choosers are recorded instead of shown.
#pragma once

#include "app/gui/maindlg.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace guitest {

class CTestDlg : public CMavo2QXDlg {
public:
    struct Message {
        std::string text;
        std::string caption;
    };
    std::vector<Message> messages;
    std::vector<std::string> questions;
    bool answer = true;
    std::function<void()> onQuestion; // runs while the question is asked
    std::string chosenFile;
    std::string chosenFolder;

    void ShowMessage(const std::string& text, const std::string& caption) override {
        messages.push_back({text, caption});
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

} // namespace guitest
