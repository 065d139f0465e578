// What an engine handle stands for, and the process-wide show-only sharing.
//
// In normal mode a handle owns its engine. In show-only mode a handle shares engines by file: handles that
// open the same file (by canonical path, so names that the file system tells apart never share) hold one
// engine with a reference count, and only the handle that created an engine is listed for others to find.
// Every handle records the mode it was made in, so a handle keeps working as what it is even if the
// process-wide switch changes while it exists.
#pragma once

#include "views/engine.h"

#include <memory>
#include <optional>
#include <string>

class EngineHandle {
public:
    enum class Kind { Normal, Shared };

    // A handle of the current process-wide mode; std::bad_alloc when out of memory.
    static EngineHandle* Create();
    // Closes and frees the handle.
    static void Destroy(EngineHandle* handle);

    static void SetShowOnly(bool on);
    static bool ShowOnly();

    Kind GetKind() const { return m_kind; }
    bool IsShared() const { return m_kind == Kind::Shared; }
    // The engine behind the handle; null for a shared handle without an open file.
    CZEKEngine* Engine() const { return m_engine; }

    // Opens a file: a normal handle into its own engine; a shared one into the engine of a handle that
    // already opened the same file, or a new engine it then lists.
    int Open(const char* path);
    int Close();

private:
    explicit EngineHandle(Kind kind) : m_kind(kind) {}
    int OpenShared(const char* path);
    // Unlinks the handle and drops its reference; the last reference closes and deletes the engine.
    void ReleaseShared();
    // The engine listed under a sharing name; none for an empty name.
    static CZEKEngine* FindSharedEngine(const std::string& sharing);
    // Lists the handle under its file's sharing name, when it has one.
    void AddSharedHandle(std::string sharing);

    Kind m_kind;
    CZEKEngine* m_engine = nullptr;
    EngineHandle* m_next = nullptr;
    EngineHandle* m_prev = nullptr;
    std::optional<std::string> m_fileName;
};
