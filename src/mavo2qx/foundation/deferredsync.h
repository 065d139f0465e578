// Files written into a folder that was just created for them, such as a new project folder, need not reach
// the disk one by one: nobody relies on a file in the folder before the program says the folder is done.
// While a CDeferredSync lives on a thread, WriteFileAtomic leaves out the sync of each file that thread
// writes into the scope's folder or below it. Each file is still written under a temporary name and renamed
// into place only when whole, so no reader ever sees a part of one; Commit then makes everything in the
// folder durable at once, with one sync of its file system, before the work is called done. Without Commit
// (a failure, or a power cut before it) the folder is an unfinished one, as it is when the work stops
// half-way.
#pragma once

#include <filesystem>
#include <system_error>

class CDeferredSync {
public:
    // `folder` must be one the caller has just created.
    explicit CDeferredSync(std::filesystem::path folder);
    ~CDeferredSync();
    CDeferredSync(const CDeferredSync&) = delete;
    CDeferredSync& operator=(const CDeferredSync&) = delete;

    // Syncs the folder's file system: everything written before is on the disk when it returns without
    // an error.
    [[nodiscard]] std::error_code Commit() const;

private:
    std::filesystem::path m_folder;
    const CDeferredSync* m_previous;
};

// Whether a CDeferredSync of the calling thread takes over the sync of a file written into `folder`.
bool IsSyncDeferred(const std::filesystem::path& folder);
