// Reading a file whole and writing one atomically. Every file the program writes goes through
// WriteFileAtomic: the content goes to a temporary name in the same folder and is renamed into place,
// so a reader sees the old file or the new one, never a part, and a failure leaves the old file.
#pragma once

#include "foundation/filelock.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

class COwnFolder;

// The one way the program opens a file or a folder to read it, and reads it: open(2) (openat(2) relative to
// the open folder `dir`) and read(2), each tried again when a signal interrupts it. Memory that runs out in
// either (ENOMEM, or ENOBUFS for the kernel's buffers) says nothing of the file, whatever file it is: it is
// thrown as std::bad_alloc, as memory that runs out anywhere else is, so that no file is ever called
// unreadable, damaged or missing for it. Any other failure gives -1 with errno set, as the call does.
[[nodiscard]] int OpenToRead(const char* path, int flags, int dir = AT_FDCWD);
[[nodiscard]] ssize_t ReadSome(int fd, void* buffer, std::size_t size);

// Whether `error`, of an open or a read, says that memory ran out (see OpenToRead); and the same thrown.
bool IsOutOfMemory(const std::error_code& error);
void ThrowIfOutOfMemory(const std::error_code& error);

// Reads the whole file into `bytes` (replacing its content), as OpenToRead and ReadSome do. Only a
// regular file is read: the file is opened without waiting for a writer, and a folder gives
// is_a_directory, anything else that is no regular file (a FIFO, a device such as /dev/zero, a socket)
// NotRegularFileError(), so that no read of a project's file can block or grow without end. A file longer
// than `maxBytes` gives file_too_large, and no more than that is read.
[[nodiscard]] std::error_code ReadFileBytes(const std::filesystem::path& file, std::string& bytes,
                                            std::size_t maxBytes = SIZE_MAX);

// As ReadFileBytes, for a file of the system that tells of a process or of the machine and is looked at
// again later (/proc, the machine's identity): memory that ran out in its open or read says only that it
// could not be read this time, and is its error (ENOMEM, ENOBUFS), not thrown.
[[nodiscard]] std::error_code ReadSystemFile(const std::filesystem::path& file, std::string& bytes,
                                             std::size_t maxBytes = SIZE_MAX);

// The error of ReadFileBytes for a path that is neither a regular file nor a folder.
std::error_code NotRegularFileError();

// The error of the system call that has just failed (errno), as the functions of the program return errors.
std::error_code LastError();

// Whether `error` says that nothing stands at a path (no such file, or a folder on its way that is none). A
// look that fails otherwise (an I/O error, no permission, no descriptor left) says nothing of the file.
bool IsNotFound(const std::error_code& error);

// Whether `error`, of ReadFileBytes, says that what stands at the path could not be read (an I/O error, no
// permission, no descriptor left, ...), rather than that nothing, a folder or no regular file stands there.
bool IsReadError(const std::error_code& error);

// Whether nothing stands at `file`, its links followed (an empty path names nothing): a path that cannot be
// looked at is not taken for one that is absent.
bool IsAbsent(const std::filesystem::path& file);

// Why ReadFileBytes would refuse the path before reading it, found without opening it: nothing for a regular
// file (or a link to one), else the error of the lookup (no_such_file_or_directory ...), is_a_directory or
// NotRegularFileError().
[[nodiscard]] std::error_code RegularFileProblem(const std::filesystem::path& file);

// Writes `bytes` as the new content of `target`. An existing file keeps its permission bits; a new one
// gets 0666 less the umask. On failure the temporary file is removed and the target is untouched. The
// temporary file is one of the program's own beside the target, ".<name>.mavo2qx-xxxxxx" (see owntemp.h);
// outside a folder being built (see CDeferredSync) it is locked while it is written, so that
// RemoveOwnLeftovers can tell it from one a killed run left; where it cannot be locked, it is written in a
// folder of its own beside the target, marked as this run's (".writing.mavo2qx-xxxxxx").
[[nodiscard]] std::error_code WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// WriteFileAtomic for content that comes in pieces, such as a report too large to hold whole: the pieces go
// to the temporary file as they come, and Commit puts the file in place. A writer destroyed without a
// successful Commit removes its temporary file and leaves the target untouched.
class CAtomicFileWriter {
public:
    // A durable file is on the disk when Commit returns (unless a CDeferredSync takes that over); a scratch
    // file, which the program makes again whenever it needs it, is left to the system to write back.
    enum class Kind { Durable, Scratch };

    explicit CAtomicFileWriter(const std::filesystem::path& target, Kind kind = Kind::Durable);
    ~CAtomicFileWriter();
    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // After a failure (of this or an earlier call, or of opening the temporary file) nothing more is
    // written and every further call gives that failure.
    [[nodiscard]] std::error_code Write(std::string_view bytes);
    [[nodiscard]] std::error_code Commit();

private:
    void Discard();
    enum class TempHold {
        Held,    // locked: a sweep of another run leaves it alone while it is
        Taken,   // a later run's cleanup took the file before it was locked
        Refused, // flock was refused (or no descriptor was left for it)
    };
    // Locks the temporary file.
    TempHold HoldTemp();
    // Where the temporary file cannot be locked: makes it in a folder of its own beside the target, marked
    // as this run's (see COwnFolder), so that a sweep of another run, which may well get the flock that was
    // refused here, judges it by its run and leaves it while this run lives. False, with the failure kept,
    // when that cannot be made.
    bool MakeTempInOwnFolder(const std::filesystem::path& folder);
    // Keeps the failure, removes the temporary file and notes the failure of a durable file for the thread.
    void Fail(std::error_code ec);

    std::filesystem::path m_target;
    Kind m_kind;
    std::string m_temp;
    int m_fd = -1;
    std::optional<CFileLock> m_tempLock;
    // The folder the temporary file is made in where it could not be locked.
    std::unique_ptr<COwnFolder> m_tempFolder;
    std::error_code m_error;
};

// A file that could not be written, or that the work wrote and could not read back, and why.
struct WriteFailure {
    std::filesystem::path File;
    std::error_code Reason;
    bool ReadBack = false; // it was written, and could not be read again
};

// Notes the writes of the calling thread that fail (in WriteFileAtomic or a durable CAtomicFileWriter) while
// the note lives, so that work which fails because a file could not be written can say which file and why
// ("No space left on device"), however deep below it the write was made. Notes nest: each note that lives
// takes the failures, so that a part of the work can look at its own writes and the whole still sees them.
// A file the work wrote and cannot read back is lost to it as surely as one it could not write: its reader
// notes it here too (NoteReadBackFailure).
class CWriteFailureNote {
public:
    CWriteFailureNote();
    ~CWriteFailureNote();
    CWriteFailureNote(const CWriteFailureNote&) = delete;
    CWriteFailureNote& operator=(const CWriteFailureNote&) = delete;

    // The last write that failed.
    const std::optional<WriteFailure>& Last() const { return m_last; }

private:
    friend class CAtomicFileWriter;
    friend std::error_code MakeFolderForWrites(const std::filesystem::path& folder);
    friend void NoteReadBackFailure(const std::filesystem::path& file, std::error_code reason);
    void Note(const std::filesystem::path& file, std::error_code reason, bool readBack = false) {
        for (CWriteFailureNote* note = this; note != nullptr; note = note->m_previous)
            note->m_last = WriteFailure{file, reason, readBack};
    }

    std::optional<WriteFailure> m_last;
    CWriteFailureNote* m_previous;
};

// Whether `failed` is lost to the work that makes the folder `folder`: a write below it, or a file the work
// wrote and could not read back, wherever that lies (the rescaled font library lies in a temporary folder of
// the run's own). A failed write elsewhere (the history, a copy of the report) is no part of it.
bool IsOwnWriteFailure(const WriteFailure& failed, const std::filesystem::path& folder);

// Notes for the calling thread's work (see CWriteFailureNote) that `file`, which it wrote (a file, or a
// folder it lists), could not be read back: `reason` is the system's, never the file's content.
void NoteReadBackFailure(const std::filesystem::path& file, std::error_code reason);

// Makes `folder` and the folders above it, for files the work writes there (see MakeFolders: never a folder
// of a run's own that is gone). A folder that cannot be made is noted as a failed write of the folder (see
// CWriteFailureNote): the files meant for it are lost as surely as a file that cannot be written, and the
// reason ("No space left on device") is the folder's, not that of the first file that would then be missing
// it.
[[nodiscard]] std::error_code MakeFolderForWrites(const std::filesystem::path& folder);

// Writes all of `bytes` to `fd` at its offset; false (errno set) when a write fails. A write that is
// interrupted, or that a descriptor in non-blocking mode (a pipe or terminal shared with a program that set
// it so) cannot take yet, is tried again.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);

// The file that writing `file` should replace so that a symbolic link stays a link: the file at the end of
// the link when `file` is a link to a regular file, or to a file not made yet in a folder that exists;
// otherwise `file` itself (a link to a folder, a device or nowhere is replaced like any other entry).
std::filesystem::path LinkedFile(const std::filesystem::path& file);

// fsync(2), tried again when a signal interrupts it: 0, or -1 with errno set.
[[nodiscard]] int SyncToDisk(int fd);

// Makes a write past the process's file size limit (ulimit -f) fail with EFBIG ("File too large") instead
// of ending the process with SIGXFSZ. Called once at the start of a program.
void IgnoreFileSizeLimitSignal();

// Makes a write to a pipe or socket whose reader has gone fail with EPIPE ("Broken pipe") instead of ending
// the process with SIGPIPE, so that a closed stdout or stderr ends no conversion half way. The signal is
// caught by a handler that does nothing, not ignored: a program started from this one (an editor, the
// browser) gets its default again. Called once at the start of a program.
void CatchBrokenPipeSignal();
