#include "views/handle.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace {

// The show-only switch and the list of handles whose engines others may share. The library takes no locks:
// both are used from one thread at a time.
bool g_showOnly = false;
EngineHandle* g_sharedHead = nullptr;

// The name under which an opened file is shared: its canonical path, so that two names share an engine
// exactly when they reach the same file, as the file system resolves them (letter case, "..", links). Empty
// when the file cannot be reached.
std::string SharingName(const char* path) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
    return ec ? std::string() : canonical.string();
}

bool SameFileName(const std::string& a, const std::string& b) {
#if defined(_WIN32)
    // Canonical paths keep the letter case they were written in; this file system ignores it.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto cx = static_cast<unsigned char>(x);
               const auto cy = static_cast<unsigned char>(y);
               return (cx < 0x80 ? std::tolower(cx) : cx) == (cy < 0x80 ? std::tolower(cy) : cy);
           });
#else
    return a == b;
#endif
}

} // namespace

void EngineHandle::SetShowOnly(bool on) {
    g_showOnly = on;
}
bool EngineHandle::ShowOnly() {
    return g_showOnly;
}

EngineHandle* EngineHandle::Create() {
    std::unique_ptr<EngineHandle> handle(new EngineHandle(g_showOnly ? Kind::Shared : Kind::Normal));
    if (handle->m_kind == Kind::Normal) {
        handle->m_engine = new CZEKEngine;
    }
    return handle.release();
}

void EngineHandle::Destroy(EngineHandle* handle) {
    handle->Close();
    if (handle->m_kind == Kind::Normal) {
        delete handle->m_engine;
    }
    delete handle;
}

int EngineHandle::Open(const char* path) {
    if (m_kind == Kind::Normal) {
        return m_engine->Open(path);
    }
    return OpenShared(path);
}

int EngineHandle::Close() {
    if (m_kind == Kind::Normal) {
        return m_engine->Close();
    }
    ReleaseShared();
    return 1;
}

CZEKEngine* EngineHandle::FindSharedEngine(const std::string& sharing) {
    if (sharing.empty()) {
        return nullptr;
    }
    for (EngineHandle* h = g_sharedHead; h; h = h->m_next) {
        if (h->m_fileName && SameFileName(*h->m_fileName, sharing)) {
            return h->m_engine;
        }
    }
    return nullptr;
}

int EngineHandle::OpenShared(const char* path) {
    // A handle opened again first gives up what it held, so that it never holds two references or is listed
    // twice.
    ReleaseShared();
    std::string sharing = path ? SharingName(path) : std::string();
    if (CZEKEngine* shared = FindSharedEngine(sharing)) {
        m_engine = shared;
        shared->AddRef();
        return 1;
    }
    auto engine = std::make_unique<CZEKEngine>();
    if (!engine->Open(path, true)) {
        const int reason = errno; // why it did not open, which the caller is told
        engine.reset();
        errno = reason;
        return 0;
    }
    m_engine = engine.release();
    AddSharedHandle(std::move(sharing));
    return 1;
}

void EngineHandle::AddSharedHandle(std::string sharing) {
    // Without a name nothing can find the engine: it is not listed and goes with this handle's close.
    if (sharing.empty()) {
        return;
    }
    m_fileName.emplace(std::move(sharing));
    m_prev = nullptr;
    m_next = g_sharedHead;
    if (g_sharedHead) {
        g_sharedHead->m_prev = this;
    }
    g_sharedHead = this;
    m_engine->AddRef();
}

void EngineHandle::ReleaseShared() {
    if (g_sharedHead == this) {
        g_sharedHead = m_next;
    }
    if (m_prev) {
        m_prev->m_next = m_next;
    }
    if (m_next) {
        m_next->m_prev = m_prev;
    }
    m_next = m_prev = nullptr;
    if (m_engine) {
        if (m_engine->Release() == 0) {
            m_engine->Close();
            delete m_engine;
        }
        m_engine = nullptr;
    }
    m_fileName.reset();
}
