// Headless Chromium driven as a user drives a browser, for the tests and the benchmark of the report page:
// the browser is started with its DevTools protocol on a pair of pipes (--remote-debugging-pipe: commands
// in on fd 3, answers and events out on fd 4, each message JSON ended by a NUL byte), one page is opened,
// and keys, clicks and scripts are sent to it. Failures (no answer in time, a script that throws, a browser
// that ended) are thrown as std::runtime_error.
#pragma once

#include <chrono>
#include <filesystem>
#include <json/json.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class CHeadlessBrowser {
public:
    struct Options {
        std::filesystem::path program; // FindProgram()
        std::filesystem::path profile; // an empty folder of the browser's own
        int width = 1024;              // the window, in CSS pixels
        int height = 768;
        std::string language = "en-US";
        // How long one command may take before the run is given up: a hang, told by far from a command of a
        // page of thousands of items on a machine loaded with the whole suite (over two minutes seen there).
        std::chrono::seconds patience{600};
    };

    // chromium-headless-shell, chromium or chromium-browser on the PATH; empty when there is none.
    static std::filesystem::path FindProgram();

    explicit CHeadlessBrowser(const Options& options);
    CHeadlessBrowser(const CHeadlessBrowser&) = delete;
    CHeadlessBrowser& operator=(const CHeadlessBrowser&) = delete;
    // Closes the browser, and ends it when it does not end by itself.
    ~CHeadlessBrowser();

    // Opens `url` in the page and returns once it has loaded (its scripts have run).
    void Open(const std::string& url);
    // Opens `url` and holds back the first request of the page for a URL that matches `pattern` (a wildcard
    // as the protocol takes it: "*data.js"): returns once the page has asked for it, the request's id; the
    // page then waits for that file, as it would for a slow one, until Release.
    std::string OpenHolding(const std::string& url, const std::string& pattern);
    // Lets a request held by OpenHolding have its file, and returns once the page has loaded.
    void Release(const std::string& request);
    // A script that runs in every document opened from now on, before the document's own scripts.
    void RunBeforeEachDocument(const std::string& script);
    // The value of a script run in the page; a promise is awaited.
    Json::Value Eval(const std::string& script);
    // Keys pressed and released on whatever has the focus: Type gives characters (UTF-8), Key one named key
    // ("Enter", "ArrowDown", "End", "PageDown", ...).
    void Type(std::string_view text);
    void Key(const std::string& name);
    // The window made `width` by `height` CSS pixels, as a user resizes it or turns a phone: the page is
    // told.
    void Resize(int width, int height);
    // A click of the left button at a point of the window.
    void Click(double x, double y);
    // A click in the middle of the first element that `selector` finds, scrolled into view first.
    void ClickOn(const std::string& selector);

    // The browser's process; its memory is that of the processes below it too.
    pid_t Pid() const { return m_pid; }
    // The proportional set size of the browser and every process below it, in bytes.
    long long MemoryBytes() const;
    // The processor time (user and system) that the browser and the processes below it have used so far.
    double CpuSeconds() const;

private:
    // The browser's process and every process below it.
    std::vector<pid_t> Processes() const;
    void Shut();
    void Navigate(const std::string& url); // without waiting for the page to load
    Json::Value Call(const std::string& method, const Json::Value& params, bool inPage = true);
    void Send(const Json::Value& message);
    Json::Value Receive();                               // the next message
    Json::Value WaitForEvent(const std::string& method); // its params

    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    std::string m_buffer;
    std::string m_session;
    int m_nextId = 1;
    std::chrono::seconds m_patience;
    std::vector<Json::Value> m_events; // events read while waiting for an answer
};
