// How a picture library failed, noted as it says so: its message. Whether memory ran out is never taken
// from the library's word (its own "out of memory" code may be a limit of its own, and errno may hold a
// stale ENOMEM): it is the program's record of failed allocations (memory/allocationrecord.h), watched from
// the moment the library's work on the picture began. Memory that ran out inside a library is no fault of
// the picture: it goes on as std::bad_alloc, as memory that runs out anywhere else does, and the conversion
// fails on it; a picture is never called one that cannot be decoded or written for it.
#pragma once

#include "memory/allocationrecord.h"
#include "picture.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace mavo2qx::imaging {

class CLibraryFailure {
public:
    // `fallback`: the message while the library has given none. The watch begins here, as the library's
    // work begins.
    explicit CLibraryFailure(const char* fallback) noexcept { Keep(fallback); }

    // From an error callback, or after a call that failed (never throws, allocates nothing, leaves errno):
    // the message. A later message replaces an earlier one.
    void Note(const char* message) noexcept {
        const int error = errno;
        if (message != nullptr)
            Keep(message);
        errno = error;
    }

    const char* Message() const noexcept { return m_message; }

    // The failure as a decoder's result; std::bad_alloc when an allocation failed since the work began.
    DecodeResult Failed() const {
        ThrowIfOutOfMemory();
        return DecodeResult::Fail(m_message);
    }

    void ThrowIfOutOfMemory() const { m_watch.ThrowIfFailed(); }

private:
    void Keep(const char* message) noexcept { std::snprintf(m_message, sizeof m_message, "%s", message); }

    mavo::memory::CAllocationWatch m_watch;
    char m_message[256] = {};
};

} // namespace mavo2qx::imaging
