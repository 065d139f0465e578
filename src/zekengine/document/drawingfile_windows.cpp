// Reading and saving a drawing file on Windows.
//
// A save's target is opened for writing by its name as given, so the system follows links and refuses a
// read-only file; a device (NUL, CON, a pipe) is no disk file and is not saved. The file that handle stands
// for is then replaced by a temporary file beside it (ReplaceFile keeps its attributes and security); where
// its folder takes no new file, the text is written through the handle in place.
#include "document/drawingfile.h"
#include "document/xml.h"
#include "win32/winapi.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

namespace {

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~Handle() { Close(); }
    Handle(Handle&& other) noexcept : m_h(std::exchange(other.m_h, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(m_h, other.m_h);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_h; }
    explicit operator bool() const { return m_h != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool ok = m_h == INVALID_HANDLE_VALUE || CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE m_h;
};

bool WriteAll(HANDLE h, std::string_view text) {
    for (size_t done = 0; done < text.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The file's own path, links resolved, in a form the narrow file functions take.
std::string FinalPathOf(HANDLE h) {
    char buffer[MAX_PATH + 8];
    const DWORD n =
        GetFinalPathNameByHandleA(h, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0 || n >= sizeof buffer) {
        return {};
    }
    std::string path(buffer, n);
    if (path.rfind("\\\\?\\", 0) == 0 && path.rfind("\\\\?\\UNC\\", 0) != 0) {
        path.erase(0, 4);
    }
    return path;
}

// A fresh path beside the file. One name holds at most 255 characters: a name of 255 bytes never has more.
std::string TemporaryPathBeside(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameStart) + TemporaryNameFor(std::string_view(path).substr(nameStart), 255);
}

enum class Outcome { Saved, Failed, InPlace };

// The text in a temporary file beside the target, put in its place. InPlace when the folder takes no new
// file; the target's handle is closed only once the replacement is ready.
Outcome ReplaceBeside(const std::string& target, Handle& targetFile, std::string_view text) {
    std::string tmpPath;
    Handle tmp;
    for (int attempt = 0; attempt < 8 && !tmp; ++attempt) {
        tmpPath = TemporaryPathBeside(target);
        HANDLE made = CreateFileA(tmpPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = GetLastError();
        tmp = Handle(made);
        if (!tmp && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? Outcome::InPlace
                                                                                : Outcome::Failed;
        }
    }
    if (!tmp) {
        return Outcome::Failed;
    }
    const bool written = WriteAll(tmp.get(), text) && FlushFileBuffers(tmp.get());
    if (!tmp.Close() || !written || !targetFile.Close() ||
        !ReplaceFileA(target.c_str(), tmpPath.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                      nullptr)) {
        DeleteFileA(tmpPath.c_str());
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

uint32_t WriteInPlace(HANDLE h, std::string_view text) {
    LARGE_INTEGER start{};
    const bool ok = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && WriteAll(h, text) && SetEndOfFile(h) &&
                    FlushFileBuffers(h);
    return ok ? XML_OK : XML_E_WRITE;
}

} // namespace

uint32_t ReadDrawingFile(const char* path, uint64_t maxSize, std::string& bytes, DrawingReadFault* fault) {
    const auto failed = [fault](DrawingReadFault::Kind kind, std::error_code error, uint32_t code) {
        if (fault != nullptr) {
            *fault = {kind, error};
        }
        return code;
    };
    const std::filesystem::path p(path);
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(p, ec);
    if (ec) {
        return failed(DrawingReadFault::Kind::Open, ec, XML_E_OPEN_READ);
    }
    if (!std::filesystem::is_regular_file(st)) {
        return failed(DrawingReadFault::Kind::NotRegular, {}, XML_E_OPEN_READ);
    }
    const uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec) {
        return failed(DrawingReadFault::Kind::Open, ec, XML_E_OPEN_READ);
    }
    if (size > maxSize) {
        return failed(DrawingReadFault::Kind::TooLarge, {}, XML_E_OPEN_READ);
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        return failed(DrawingReadFault::Kind::Open, std::error_code(errno, std::generic_category()),
                      XML_E_OPEN_READ);
    }
    bytes.resize(static_cast<size_t>(size));
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (static_cast<uintmax_t>(in.gcount()) != size) {
        return failed(DrawingReadFault::Kind::Read, std::error_code(errno, std::generic_category()),
                      XML_E_READ);
    }
    return XML_OK;
}

uint32_t WriteDrawingFile(const char* path, std::string_view text) {
    Handle file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    bool created = false;
    if (!file && GetLastError() == ERROR_FILE_NOT_FOUND) {
        file = Handle(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        created = static_cast<bool>(file);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return XML_E_OPEN_WRITE;
    }
    const std::string target = FinalPathOf(file.get());
    // A file with a second name is written in place, or the other name would keep the old text.
    if (!target.empty() && info.nNumberOfLinks == 1) {
        const Outcome outcome = ReplaceBeside(target, file, text);
        if (outcome != Outcome::InPlace) {
            if (outcome == Outcome::Failed && created) {
                file.Close();
                DeleteFileA(target.c_str());
            }
            return outcome == Outcome::Saved ? XML_OK : XML_E_WRITE;
        }
    }
    const uint32_t result = WriteInPlace(file.get(), text);
    if (result != XML_OK && created && !target.empty()) {
        file.Close();
        DeleteFileA(target.c_str());
    }
    return result;
}
