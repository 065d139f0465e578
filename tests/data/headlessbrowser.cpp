/*
 * Starts Chromium as a child process whose DevTools protocol runs over two socket pairs placed on
 * its fds 3 and 4, then drives one page through it. Every command goes through Call, which numbers
 * the message, writes it with Send as NUL-ended JSON, and reads with Receive until the answer with
 * that id arrives. Events read in the meantime are queued in m_events, where WaitForEvent looks
 * first. Receive keeps partial reads in m_buffer and gives up once m_patience passes without a
 * whole message. Shut runs from the destructor or a failed constructor, and Processes walks /proc
 * to total memory and processor time over the browser's descendants.
 */
#include "headlessbrowser.h"

#include "ownedfd.h"
#include "procfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>

// The child is spawned with this process's environment unchanged.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Every failure is a std::runtime_error with this prefix; the constructor and Shut catch exactly
// that type.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("headless browser: " + what);
}

// A connected pair of sockets; a socket rather than a pipe lets a write to a browser that has ended fail
// instead of raising SIGPIPE.
std::pair<CFd, CFd> SocketPair() {
    std::array<int, 2> fds{};
    // SOCK_CLOEXEC keeps this process's ends out of the child; the child's ends reach it only
    // through the dup2 actions, and the duplicates do not carry close-on-exec.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds.data()) != 0)
        Fail(std::string("socketpair: ") + std::strerror(errno));
    // Each CFd is built in place from its raw descriptor, so both ends are owned, and closed on a
    // later throw, from here on.
    return std::pair<CFd, CFd>(std::piecewise_construct, std::forward_as_tuple(fds[0]),
                               std::forward_as_tuple(fds[1]));
}

// The keys that Key() knows, as the protocol names them.
struct NamedKey {
    std::string_view name;
    int code;
    // Empty for keys that type no character; Key sends those as rawKeyDown.
    std::string_view text;
};
// code is sent as windowsVirtualKeyCode; only Enter carries text, so only Enter inserts a
// character.
constexpr std::array<NamedKey, 12> kKeys = {{{"Enter", 13, "\r"},
                                             {"Tab", 9, ""},
                                             {"Escape", 27, ""},
                                             {"Backspace", 8, ""},
                                             {"ArrowLeft", 37, ""},
                                             {"ArrowUp", 38, ""},
                                             {"ArrowRight", 39, ""},
                                             {"ArrowDown", 40, ""},
                                             {"Home", 36, ""},
                                             {"End", 35, ""},
                                             {"PageUp", 33, ""},
                                             {"PageDown", 34, ""}}};

// The fields of /proc/<pid>/stat after the name (state, ppid, ...: field 3 and on); empty when the process
// has ended.
std::vector<std::string> StatFields(pid_t pid) {
    const std::optional<std::string> stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    // pid (name) state ppid ...; the name may hold spaces and parentheses.
    const std::size_t close = stat ? stat->rfind(')') : std::string::npos;
    std::vector<std::string> fields;
    // An unreadable file or a line without ')' gives an empty vector, and callers check its size
    // before indexing.
    if (close == std::string::npos)
        return fields;
    // For "123 (a) b) S 1 ..." the last ')' is the one after "b", so fields[0] is "S" (the state)
    // and fields[1] is "1" (the parent pid).
    std::istringstream rest(stat->substr(close + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// The proportional set size of a process; 0 for one that has ended, whose memory is gone.
long long PssBytes(pid_t pid) {
    const std::optional<std::string> rollup = ReadProcFile("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::istringstream lines(rollup.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // The prefix test matches "Pss:" but not "Pss_Anon:" and the like; for "Pss:    1234 kB",
        // atoll skips the spaces and stops at " kB", giving 1234 * 1024 = 1263616.
        if (line.rfind("Pss:", 0) == 0)
            return std::atoll(line.c_str() + 4) * 1024;
    }
    return 0;
}

} // namespace

fs::path CHeadlessBrowser::FindProgram() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    // Names are the outer loop, so chromium-headless-shell anywhere on PATH wins over chromium in
    // an earlier directory.
    for (const char* name : {"chromium-headless-shell", "chromium", "chromium-browser"}) {
        // The <= bound visits the piece after a trailing ':' as well; "/a::/b" yields "/a", "" and
        // "/b".
        for (std::size_t start = 0; start <= dirs.size();) {
            // find gives npos on the last piece, and min clamps it to the end of the string.
            const std::size_t end = std::min(dirs.find(':', start), dirs.size());
            const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
            // An empty PATH entry gives a bare name with no parent, which is skipped rather than
            // looked up in the current directory.
            if (!candidate.parent_path().empty() && access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
    }
    return {};
}

CHeadlessBrowser::CHeadlessBrowser(const Options& options) : m_patience(options.patience) {
    // The first socket of each pair stays here; the second becomes the child's fd 3 (commands) or
    // fd 4 (answers).
    auto [commands, browserCommands] = SocketPair();
    auto [answers, browserAnswers] = SocketPair();
    const std::vector<std::string> args = {options.program.string(),
                                           "--headless",
                                           "--no-sandbox",
                                           "--disable-gpu",
                                           "--disable-quic",
                                           "--no-first-run",
                                           "--disable-background-networking",
                                           "--disable-component-update",
                                           "--disable-sync",
                                           "--user-data-dir=" + options.profile.string(),
                                           "--remote-debugging-pipe",
                                           "--window-size=" + std::to_string(options.width) + "," +
                                               std::to_string(options.height),
                                           "--lang=" + options.language,
                                           "--accept-lang=" + options.language,
                                           "about:blank"};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, browserCommands.Get(), 3);
    posix_spawn_file_actions_adddup2(&actions, browserAnswers.Get(), 4);
    // stdout and stderr of the browser are discarded; stdin is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that what is left of it can be ended as one.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // posix_spawn, not posix_spawnp, so options.program must be a path that resolves as given, as
    // FindProgram's result does.
    const int spawned = posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself rather than setting errno.
    if (spawned != 0)
        Fail("cannot start " + options.program.string() + ": " + std::strerror(spawned));
    // Kept as raw descriptors that Shut closes; this process's copies of the child's ends are
    // closed by their CFd when the constructor's scope ends.
    m_toBrowser = commands.Release();
    m_fromBrowser = answers.Release();

    try {
        Json::Value target;
        target["url"] = "about:blank";
        target["width"] = options.width;
        target["height"] = options.height;
        Json::Value attach;
        // Browser-level, since no session exists yet; flatten makes the page's messages share this
        // pipe, tagged with a sessionId.
        attach["targetId"] = Call("Target.createTarget", target, false)["targetId"];
        attach["flatten"] = true;
        // m_session must be set before any Call with inPage left true.
        m_session = Call("Target.attachToTarget", attach, false)["sessionId"].asString();
        // Without Page.enable no Page.loadEventFired would arrive for Open and Release to wait on.
        Call("Page.enable", Json::objectValue);
        Resize(options.width, options.height);
        // The page behaves as the one the user looks at: it has the focus.
        Json::Value focus;
        focus["enabled"] = true;
        Call("Emulation.setFocusEmulationEnabled", focus);
    } catch (const std::runtime_error&) {
        // The destructor does not run when a constructor throws, so the child and descriptors are
        // released here.
        Shut();
        throw;
    }
}

CHeadlessBrowser::~CHeadlessBrowser() {
    Shut();
}

void CHeadlessBrowser::Resize(int width, int height) {
    Json::Value metrics;
    metrics["width"] = width;
    metrics["height"] = height;
    // A scale factor of 1 keeps device pixels equal to CSS pixels.
    metrics["deviceScaleFactor"] = 1;
    metrics["mobile"] = false;
    Call("Emulation.setDeviceMetricsOverride", metrics);
}

void CHeadlessBrowser::Shut() {
    // Resetting m_pid to -1 below makes repeated calls harmless.
    if (m_pid > 0) {
        try {
            // A hung browser then holds Shut for 10 s, not for the full patience of a command.
            m_patience = std::chrono::seconds(10);
            Call("Browser.close", Json::objectValue, false);
        } catch (const std::runtime_error&) {
            // Ended below.
        }
        int status = 0;
        bool ended = false;
        // Up to 100 checks 100 ms apart, about ten seconds for the browser to exit by itself.
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended) {
            // The negative pid signals the whole process group made at spawn, so the browser's
            // helper processes go too.
            kill(-m_pid, SIGKILL);
            // Reaps the child so it does not stay behind as a zombie.
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_toBrowser >= 0)
        close(std::exchange(m_toBrowser, -1));
    if (m_fromBrowser >= 0)
        close(std::exchange(m_fromBrowser, -1));
}

void CHeadlessBrowser::Send(const Json::Value& message) {
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    std::string text = Json::writeString(compact, message);
    // The NUL byte is what ends one message on the pipe.
    text += '\0';
    // send may take only part of the text, so the loop continues from the first unsent byte.
    for (std::size_t sent = 0; sent < text.size();) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = send(m_toBrowser, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail(std::string("the browser does not take commands: ") + std::strerror(errno));
        sent += static_cast<std::size_t>(n);
    }
}

Json::Value CHeadlessBrowser::Receive() {
    // The deadline covers one message, counted from this call.
    const auto deadline = std::chrono::steady_clock::now() + m_patience;
    for (;;) {
        // A message already buffered is returned without polling; several messages from one read
        // are handed out one per call.
        const std::size_t end = m_buffer.find('\0');
        if (end != std::string::npos) {
            Json::Value message;
            std::string errors;
            const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
            if (!reader->parse(m_buffer.data(), m_buffer.data() + end, &message, &errors))
                Fail("a message that is no JSON: " + errors);
            // Removes the message and its NUL, leaving the start of any next message first.
            m_buffer.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than one millisecond left counts as expired, since poll takes whole milliseconds.
        if (left.count() <= 0)
            Fail("no answer within " + std::to_string(m_patience.count()) + " s");
        pollfd ready{m_fromBrowser, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno != EINTR)
            Fail(std::string("poll: ") + std::strerror(errno));
        // A timeout or an interrupted poll loops back to the deadline check.
        if (polled <= 0)
            continue;
        std::array<char, 65536> chunk;
        const ssize_t n = read(m_fromBrowser, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 is end of file: the browser has closed its end.
        if (n <= 0)
            Fail("the browser ended");
        m_buffer.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

Json::Value CHeadlessBrowser::Call(const std::string& method, const Json::Value& params, bool inPage) {
    Json::Value message;
    // Ids start at 1 and rise by one per command, pairing each answer with its command.
    const int id = m_nextId++;
    message["id"] = id;
    message["method"] = method;
    message["params"] = params;
    // Page commands are routed to the attached page; Target and Browser commands go without a
    // session.
    if (inPage)
        message["sessionId"] = m_session;
    Send(message);
    for (;;) {
        Json::Value answer = Receive();
        // A message without an id is an event; it is kept for WaitForEvent instead of being lost.
        if (!answer.isMember("id")) {
            m_events.push_back(std::move(answer));
            continue;
        }
        // An answer to another id, such as one to a command that timed out, is dropped.
        if (answer["id"].asInt() != id)
            continue;
        if (answer.isMember("error"))
            Fail(method + ": " + answer["error"]["message"].asString());
        return answer["result"];
    }
}

Json::Value CHeadlessBrowser::WaitForEvent(const std::string& method) {
    // The oldest queued match is taken first and removed, so one event satisfies one wait.
    const auto seen = std::find_if(m_events.begin(), m_events.end(), [&](const Json::Value& event) {
        return event["method"].asString() == method;
    });
    if (seen != m_events.end()) {
        Json::Value params = (*seen)["params"];
        m_events.erase(seen);
        return params;
    }
    for (;;) {
        Json::Value message = Receive();
        // Messages read here that do not match, answers included, are discarded rather than
        // queued.
        if (message["method"].asString() == method && message["sessionId"].asString() == m_session)
            return message["params"];
    }
}

void CHeadlessBrowser::RunBeforeEachDocument(const std::string& script) {
    Json::Value params;
    params["source"] = script;
    Call("Page.addScriptToEvaluateOnNewDocument", params);
}

void CHeadlessBrowser::Navigate(const std::string& url) {
    // Clearing first keeps a load event queued from an earlier page from satisfying the wait for
    // this one.
    m_events.clear();
    Json::Value params;
    params["url"] = url;
    const Json::Value result = Call("Page.navigate", params);
    // A navigation that fails, such as a missing file, reports errorText in a successful answer
    // rather than as a protocol error.
    if (result.isMember("errorText"))
        Fail("cannot open " + url + ": " + result["errorText"].asString());
}

void CHeadlessBrowser::Open(const std::string& url) {
    Navigate(url);
    WaitForEvent("Page.loadEventFired");
}

std::string CHeadlessBrowser::OpenHolding(const std::string& url, const std::string& pattern) {
    Json::Value held;
    held["urlPattern"] = pattern;
    // The Request stage pauses the request before it is sent.
    held["requestStage"] = "Request";
    Json::Value params;
    params["patterns"].append(held);
    // Enabled before Navigate, so the page's first matching request is already caught.
    Call("Fetch.enable", params);
    Navigate(url);
    return WaitForEvent("Fetch.requestPaused")["requestId"].asString();
}

void CHeadlessBrowser::Release(const std::string& request) {
    Json::Value params;
    params["requestId"] = request;
    // The page's load event cannot fire before the held file arrives, so the wait below covers it.
    Call("Fetch.continueRequest", params);
    // Whatever the page asks for later comes as it is (while held, the request needs the domain on).
    Call("Fetch.disable", Json::objectValue);
    WaitForEvent("Page.loadEventFired");
}

Json::Value CHeadlessBrowser::Eval(const std::string& script) {
    Json::Value params;
    params["expression"] = script;
    // awaitPromise makes the answer wait for a returned promise to settle.
    params["awaitPromise"] = true;
    // returnByValue gives the value as JSON instead of a reference to a remote object.
    params["returnByValue"] = true;
    params["userGesture"] = true;
    const Json::Value result = Call("Runtime.evaluate", params);
    if (result.isMember("exceptionDetails")) {
        const Json::Value& details = result["exceptionDetails"];
        const std::string description = details["exception"]["description"].asString();
        // The exception's description is preferred; otherwise the shorter text of the details is
        // used.
        Fail("the script failed: " + (description.empty() ? details["text"].asString() : description));
    }
    // A script that returns undefined has no value field, which reads as a null Json::Value here.
    return result["result"]["value"];
}

void CHeadlessBrowser::Type(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // One character: a lead byte and its continuation bytes.
        std::size_t length = 1;
        // Continuation bytes have the form 10xxxxxx; "é" is 0xC3 0xA9, and 0xA9 & 0xC0 is 0x80, so
        // the length becomes 2.
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
            ++length;
        const std::string character(text.substr(at, length));
        at += length;
        Json::Value key;
        key["type"] = "keyDown";
        key["key"] = character;
        key["text"] = character;
        // ASCII letters and digits get the upper-case code ('a' gives 65, '5' gives 53); other
        // characters get none except space (32).
        if (length == 1 && std::isalnum(static_cast<unsigned char>(character[0])))
            key["windowsVirtualKeyCode"] = std::toupper(static_cast<unsigned char>(character[0]));
        else if (character == " ")
            key["windowsVirtualKeyCode"] = 32;
        Call("Input.dispatchKeyEvent", key);
        key["type"] = "keyUp";
        // keyUp carries no text, so the character is inserted only once.
        key.removeMember("text");
        Call("Input.dispatchKeyEvent", key);
    }
}

void CHeadlessBrowser::Key(const std::string& name) {
    const auto known =
        std::find_if(kKeys.begin(), kKeys.end(), [&](const NamedKey& k) { return k.name == name; });
    if (known == kKeys.end())
        Fail("no key named " + name);
    Json::Value key;
    // rawKeyDown inserts no character; Enter goes as keyDown with "\r" so it also types.
    key["type"] = known->text.empty() ? "rawKeyDown" : "keyDown";
    key["key"] = name;
    key["code"] = name;
    key["windowsVirtualKeyCode"] = known->code;
    if (!known->text.empty())
        key["text"] = std::string(known->text);
    Call("Input.dispatchKeyEvent", key);
    key["type"] = "keyUp";
    key.removeMember("text");
    Call("Input.dispatchKeyEvent", key);
}

void CHeadlessBrowser::Click(double x, double y) {
    Json::Value mouse;
    mouse["x"] = x;
    mouse["y"] = y;
    // The pointer moves to the point first so hover state is in place before the press.
    mouse["type"] = "mouseMoved";
    Call("Input.dispatchMouseEvent", mouse);
    // Button and click count are set after the move, so the move is sent without a button.
    mouse["button"] = "left";
    mouse["clickCount"] = 1;
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        mouse["type"] = type;
        Call("Input.dispatchMouseEvent", mouse);
    }
}

void CHeadlessBrowser::ClickOn(const std::string& selector) {
    // The selector is embedded as a quoted JSON string, which is also a JavaScript string literal,
    // so quotes in it stay inside the string.
    const Json::Value at =
        Eval("(() => { const e = document.querySelector(" + Json::valueToQuotedString(selector.c_str()) +
             "); if (!e) return null; e.scrollIntoView({block: 'nearest'});"
             " const r = e.getBoundingClientRect();"
             " return [r.left + r.width / 2, r.top + r.height / 2]; })()");
    // The script returns null when nothing matches.
    if (!at.isArray() || at.size() != 2)
        Fail("nothing to click at " + selector);
    Click(at[0].asDouble(), at[1].asDouble());
}

std::vector<pid_t> CHeadlessBrowser::Processes() const {
    std::multimap<pid_t, pid_t> children;
    std::error_code ec;
    // The error_code variant does not throw; an unreadable /proc leaves the tree as the browser's
    // pid alone.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only numeric entries of /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const auto pid = static_cast<pid_t>(std::atol(name.c_str()));
        const std::vector<std::string> fields = StatFields(pid);
        // fields[1] is the parent pid; processes that ended between the listing and the read give
        // no fields and are left out.
        if (fields.size() > 1)
            children.emplace(static_cast<pid_t>(std::atol(fields[1].c_str())), pid);
    }
    // Breadth-first by index, since push_back invalidates iterators; with children 101 and 102 of
    // 100, and 103 of 101, the result is [100, 101, 102, 103].
    std::vector<pid_t> tree = {m_pid};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const auto [from, to] = children.equal_range(tree[i]);
        for (auto it = from; it != to; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

long long CHeadlessBrowser::MemoryBytes() const {
    long long bytes = 0;
    for (const pid_t pid : Processes())
        bytes += PssBytes(pid);
    return bytes;
}

double CHeadlessBrowser::CpuSeconds() const {
    // The stat times are in clock ticks; 250 ticks at 100 per second give 2.5 s.
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    double seconds = 0.0;
    for (const pid_t pid : Processes()) {
        // utime and stime, fields 14 and 15 of the line.
        const std::vector<std::string> fields = StatFields(pid);
        // fields[0] is field 3, so index i holds field i + 3; more than 12 entries means both
        // times are present.
        if (fields.size() > 12)
            seconds +=
                static_cast<double>(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) / ticks;
    }
    return seconds;
}
