// How a picture library failed, noted as it says so: its message, and whether memory ran out. Memory that
// runs out inside a library is no fault of the picture: it goes on as std::bad_alloc, as memory that runs out
// anywhere else does, and the conversion fails on it; a picture is never called one that cannot be decoded
// or written for it. Each library tells it its own way: libjpeg, libmng and giflib by a code, libpng (and
// zlib within it) through an allocator of ours that sees each allocation fail. libtiff and OpenJPEG say it
// only through the C allocator's errno, ENOMEM, which nothing between the failed allocation and the error
// callback changes; errno is unspecified after calls that succeed (the C library's malloc may leave ENOMEM
// from a heap that could not grow when it then maps memory of its own), so it is cleared right before each
// such library step and read only for the failure of that step.
#pragma once

#include "picture.h"

#include <cerrno>
#include <cstdio>
#include <new>

namespace mavo2qx::imaging {

class CLibraryFailure {
public:
    // `fallback`: the message while the library has given none.
    explicit CLibraryFailure(const char* fallback) noexcept { Keep(fallback); }

    // From an error callback, or after a call that failed (never throws, allocates nothing, leaves errno):
    // the message, and whether memory ran out by the library's own word. A later message replaces an
    // earlier one; memory that ran out once stays so.
    void Note(const char* message, bool outOfMemory = false) noexcept {
        const int error = errno;
        m_outOfMemory = m_outOfMemory || outOfMemory;
        if (message != nullptr)
            Keep(message);
        errno = error;
    }

    // Right before a step of a library that says memory ran out only by errno: ENOMEM from here on is the
    // step's.
    static void BeginErrnoStep() noexcept { errno = 0; }

    // As Note, within or right after a step begun by BeginErrnoStep: memory ran out also when errno says so.
    void NoteWithErrno(const char* message, bool outOfMemory = false) noexcept {
        Note(message, outOfMemory || errno == ENOMEM);
    }

    bool OutOfMemory() const noexcept { return m_outOfMemory; }
    const char* Message() const noexcept { return m_message; }

    // The failure as a decoder's result; std::bad_alloc when memory ran out.
    DecodeResult Failed() const {
        ThrowIfOutOfMemory();
        return DecodeResult::Fail(m_message);
    }

    void ThrowIfOutOfMemory() const {
        if (m_outOfMemory)
            throw std::bad_alloc();
    }

private:
    void Keep(const char* message) noexcept { std::snprintf(m_message, sizeof m_message, "%s", message); }

    char m_message[256] = {};
    bool m_outOfMemory = false;
};

} // namespace mavo2qx::imaging
