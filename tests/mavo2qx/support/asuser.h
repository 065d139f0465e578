// Work done as a user whom the modes of files bind: in a child process that gives up root (becoming nobody)
// when the tests run as root, so that a file of mode 0444 refuses a write as it does for any user.
#pragma once

#include "childrun.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace convtest {

struct UserIds {
    uid_t uid;
    gid_t gid;
};

// nobody when the tests run as root, else the tests' own user.
inline UserIds UnprivilegedUser() {
    if (::geteuid() != 0)
        return {::geteuid(), ::getegid()};
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? UserIds{nobody->pw_uid, nobody->pw_gid} : UserIds{65534, 65534};
}

// Gives `path` and everything below it to that user (the folders above it must let the user pass).
inline void GiveToUser(const std::filesystem::path& path) {
    const UserIds user = UnprivilegedUser();
    if (::lchown(path.c_str(), user.uid, user.gid) != 0)
        return;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            (void)::lchown(entry.path().c_str(), user.uid, user.gid);
}

// What `work` returns, run in a child process as that user; nullopt when the child could not become the
// user, or did not end within a minute.
inline std::optional<std::string> RunAsUser(const std::function<std::string()>& work) {
    const UserIds user = UnprivilegedUser();
    return RunInChild([&user, &work] {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
            std::_Exit(99);
        return work();
    });
}

} // namespace convtest
