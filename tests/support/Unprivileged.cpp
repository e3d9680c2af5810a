/*
 * Runs a test body in a forked child that has given up root. The preparing step hands over the
 * folders, drops the ids and then checks that the folders can be reached; it returns a message
 * when that fails and nullopt when the body can go ahead.
 */
#include "Unprivileged.h"

#include "ForkedChild.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

uid_t unprivilegedUser(gid_t& group)
{
    if (const passwd* entry = ::getpwnam("nobody")) {
        group = entry->pw_gid;
        return entry->pw_uid;
    }
    group = 65534;
    return 65534;
}

// The root is set on its own because the iterator starts below it. lchown changes a link rather
// than its target, so what a link points to outside the tree keeps its owner.
void handOver(const fs::path& root, uid_t user, gid_t group)
{
    ::lchown(root.c_str(), user, group);
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        ::lchown(it->path().c_str(), user, group);
}

} // namespace

void runUnprivileged(const std::vector<fs::path>& handedOver, const std::function<void()>& body)
{
    runInForkedChild(
        [&]() -> std::optional<std::string> {
            if (::geteuid() != 0)
                return std::nullopt;  // permission bits bind already
            gid_t group = 0;
            const uid_t user = unprivilegedUser(group);
            for (const fs::path& path : handedOver)
                handOver(path, user, group);
            // Groups go before the user id, because after setresuid the process may no longer
            // change them. Setting the real, effective and saved ids together leaves no way back
            // to root.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0
                || ::setresuid(user, user, user) != 0)
                return std::string("cannot become an unprivileged user: ") + std::strerror(errno);
            // Owning a folder is not enough when a parent is closed to others, as the 0700 folder
            // from mkdtemp is.
            for (const fs::path& path : handedOver)
                if (::access(path.c_str(), R_OK | W_OK | X_OK) != 0)
                    return "the unprivileged user cannot reach " + path.native();
            return std::nullopt;
        },
        body);
}
