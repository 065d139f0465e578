// jump-target.exe <title> <file>: a window with the given title that stands in for an editor in the
// tests. It writes "ready" to <file>.ready once its window exists; the first WM_COPYDATA it receives is
// written to <file> as the decimal dwData, a newline and the bytes of the data, and ends the program.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

std::wstring g_file;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Written under another name and renamed, so that a reader never sees half of it.
        const std::wstring part = g_file + L".part";
        if (FILE* out = _wfopen(part.c_str(), L"wb")) {
            std::fprintf(out, "%lu\n", static_cast<unsigned long>(data->dwData));
            std::fwrite(data->lpData, 1, data->cbData, out);
            std::fclose(out);
            MoveFileExW(part.c_str(), g_file.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
        PostQuitMessage(0);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    g_file = argv[2];
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"JumpTarget";
    if (!RegisterClassW(&windowClass))
        return 1;
    HWND window = CreateWindowExW(0, L"JumpTarget", argv[1], WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 1;
    if (FILE* ready = _wfopen((g_file + L".ready").c_str(), L"wb")) {
        std::fputs("ready", ready);
        std::fclose(ready);
    }
    SetTimer(window, 1, 60000, nullptr); // gives up after a minute without a message
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_TIMER)
            break;
        DispatchMessageW(&message);
    }
    return 0;
}
