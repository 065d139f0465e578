// A folder that cannot be written, for the tests that need a write to fail the way a read-only folder
// makes it fail. The tests run as any user, root included, and root ignores a folder's modes: as root the
// folder is mounted read-only over itself in a mount namespace of the calling thread (the threads that thread
// starts afterwards, such as a dialog's worker, share it); as any other user its folders lose their write
// modes.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <system_error>
#include <unistd.h>

namespace convtest {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
        if (::geteuid() != 0) {
            SetWritable(false);
            m_error = std::make_error_code(std::errc::permission_denied);
            return;
        }
        // One namespace for the thread, made once: mounts made in it stay out of the rest of the system.
        static const int unshared =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                ? 0
                : errno;
        if (unshared != 0) {
            m_failure = std::string("no mount namespace: ") + std::strerror(unshared);
            return;
        }
        const char* path = m_folder.c_str();
        if (::mount(path, path, nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            m_failure = std::string("bind mount: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
        if (::mount(nullptr, path, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            m_failure = std::string("read-only remount: ") + std::strerror(errno);
            return;
        }
        m_error = std::make_error_code(std::errc::read_only_file_system);
    }
    ~ReadOnlyFolder() {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        else if (m_error)
            SetWritable(true);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when the folder is read-only now; else why it could not be made so.
    const std::string& Failure() const { return m_failure; }
    // What the system says of a write into the folder.
    const std::error_code& Error() const { return m_error; }

private:
    void SetWritable(bool writable) {
        using std::filesystem::perms;
        const auto set = [&](const std::filesystem::path& dir) {
            std::error_code ec;
            std::filesystem::permissions(
                dir, perms::owner_write | perms::group_write | perms::others_write,
                writable ? std::filesystem::perm_options::add : std::filesystem::perm_options::remove, ec);
        };
        set(m_folder);
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(m_folder, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                set(it->path());
    }

    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_failure;
    std::error_code m_error;
};

} // namespace convtest
