/*
 * Walks a proc tree and hands the visitor each process of one user, filtering by numeric folder
 * name, then owner, then a readable exe link. Lookups go through the one open folder descriptor,
 * and an entry that fails any step is skipped without ending the walk.
 */
#include "platform/UserProcessWalk.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::optional<std::string> readLinkAt(int folder, const std::string& name)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return std::nullopt;
        // readlinkat cuts a long target silently, so a result that fills the buffer may be
        // incomplete: 256 bytes read into 256 means another try with 512.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool isProcessFolderName(const char* name)
{
    if (!*name)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

} // namespace

UserProcessWalk::UserProcessWalk(std::filesystem::path procRoot, uid_t user)
    : m_procRoot(std::move(procRoot)), m_user(user)
{
}

bool UserProcessWalk::forEach(const std::function<void(const Process&)>& visit) const
{
    const int procFd = ::open(m_procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFd < 0)
        return false;
    // On success the stream owns procFd, which stays usable for the lookups below until closedir
    // closes it; only on failure must it be closed here.
    DIR* stream = ::fdopendir(procFd);
    if (!stream) {
        ::close(procFd);
        return false;
    }
    while (const dirent* entry = ::readdir(stream)) {
        if (!isProcessFolderName(entry->d_name))
            continue;
        struct stat st;
        // A process folder belongs to the process's user; other users' processes are not ours.
        if (::fstatat(procFd, entry->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != m_user)
            continue;
        const std::string name(entry->d_name);
        std::optional<std::string> executable = readLinkAt(procFd, name + "/exe");
        if (!executable || executable->empty())
            continue;   // a kernel thread, or a process that ended meanwhile
        constexpr std::string_view deleted = " (deleted)";
        // The strict size test keeps the path from becoming empty: "/usr/bin/foo (deleted)"
        // shrinks from 22 to 12 characters, while a bare mark stays whole.
        if (executable->size() > deleted.size() && executable->ends_with(deleted))
            executable->resize(executable->size() - deleted.size());
        visit(Process{pid_t(std::strtol(name.c_str(), nullptr, 10)), m_procRoot / name, std::move(*executable)});
    }
    ::closedir(stream);
    return true;
}

} // namespace platform
