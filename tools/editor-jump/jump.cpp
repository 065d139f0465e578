// mavo2qx-jump.exe <data> <text> <title> <programs> [<title> <programs>]
//
// For each title in turn: the first top-level window, in z-order, whose title contains <title> and whose
// process runs one of <programs> (file names separated by "|", compared ignoring case) is shown without
// being activated and sent WM_COPYDATA with dwData = <data> and the text in the ANSI code page 936 with
// its terminating NUL. Exit code: 0 when a window took the message, 1 when none did, 2 for bad arguments.
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring FileNameOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The program file name of the process that owns a window; empty when it cannot be read.
std::wstring ProgramOf(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return {};
    wchar_t path[MAX_PATH * 4];
    DWORD size = sizeof path / sizeof path[0];
    const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
    CloseHandle(process);
    return ok ? Lower(FileNameOf(std::wstring(path, size))) : std::wstring();
}

bool IsOneOf(const std::wstring& program, const std::wstring& programs) {
    std::size_t start = 0;
    while (start <= programs.size()) {
        const std::size_t end = programs.find(L'|', start);
        const std::wstring name =
            programs.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!name.empty() && Lower(name) == program)
            return true;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return false;
}

// The usage on stdout when asked for (exit 0), on stderr after a wrong argument (exit 2).
int Usage(bool asked) {
    std::fputs("usage: mavo2qx-jump.exe DATA TEXT TITLE PROGRAMS [TITLE PROGRAMS]\n"
               "Sends TEXT (code page 936) with DATA to the first window whose title contains TITLE and\n"
               "whose process runs one of PROGRAMS (file names separated by |).\n"
               "Exit status: 0 a window took the message, 1 none did, 2 wrong arguments.\n",
               asked ? stdout : stderr);
    return asked ? 0 : 2;
}

HWND FindWindowOf(const std::wstring& title, const std::wstring& programs) {
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window;
         window = GetWindow(window, GW_HWNDNEXT)) {
        wchar_t text[2049];
        if (GetWindowTextW(window, text, 2049) <= 0)
            continue;
        if (std::wcsstr(text, title.c_str()) && IsOneOf(ProgramOf(window), programs))
            return window;
    }
    return nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && (std::wcscmp(argv[1], L"--help") == 0 || std::wcscmp(argv[1], L"-h") == 0))
        return Usage(true);
    if (argc < 5 || (argc - 3) % 2 != 0)
        return Usage(false);
    wchar_t* end = nullptr;
    const unsigned long data = std::wcstoul(argv[1], &end, 10);
    if (end == argv[1] || *end != L'\0')
        return Usage(false);
    const std::wstring text = argv[2];
    const int bytes = WideCharToMultiByte(936, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return 2;
    std::vector<char> ansi(static_cast<std::size_t>(bytes));
    WideCharToMultiByte(936, 0, text.c_str(), -1, ansi.data(), bytes, nullptr, nullptr);

    COPYDATASTRUCT message{};
    message.dwData = data;
    message.cbData = static_cast<DWORD>(ansi.size());
    message.lpData = ansi.data();
    int delivered = 0;
    for (int i = 3; i + 1 < argc; i += 2) {
        HWND window = FindWindowOf(argv[i], argv[i + 1]);
        if (!window)
            continue;
        ShowWindow(window, SW_SHOWNOACTIVATE);
        if (SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&message)) == 1)
            ++delivered;
    }
    return delivered > 0 ? 0 : 1;
}
