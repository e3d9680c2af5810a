#include "platform/PermanentRemoval.h"

#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/MountBoundary.h"
#include "platform/PinnedItem.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Folders held open on the way down. Below that depth the uppermost open folder is closed and
// found again through ".." on the way back up, checked by device and inode, so any depth (and
// any path length) works within a few descriptors.
constexpr std::size_t kOpenLevels = 48;

struct Entry {
    std::string name;
    unsigned char type;  // d_type; DT_UNKNOWN where the file system does not say
};

struct Level {
    int fd = -1;  // -1 while closed to save descriptors
    DIR* stream = nullptr;  // the listing of `fd`, kept with it while it is open
    FolderIdentity identity;
    std::string name;  // its name in the folder above
    std::vector<Entry> entries;
    std::size_t next = 0;
};

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Every name in the level's open folder, read once before anything is removed, so removing
// entries cannot disturb the listing. Listed through a stream on the folder's own descriptor,
// kept with the level: the *at calls made through that descriptor later do not depend on its
// offset, and no second descriptor is opened for the listing. Returns 0 or the errno of a
// failed read.
int readEntries(Level& level)
{
    level.stream = ::fdopendir(level.fd);
    if (!level.stream)
        return errno;
    for (;;) {
        errno = 0;
        const dirent* raw = ::readdir(level.stream);
        if (!raw)
            return errno;
        if (!isDotOrDotDot(raw->d_name))
            level.entries.push_back(Entry{raw->d_name, raw->d_type});
    }
}

// Closes the level's folder, and its listing with it.
void closeLevel(Level& level)
{
    if (level.stream)
        ::closedir(level.stream);
    else if (level.fd >= 0)
        ::close(level.fd);
    level.stream = nullptr;
    level.fd = -1;
}

// Opens ".." of `childFd` and checks that it is still the folder `expected`: a folder moved
// elsewhere while its subtree was being removed is not continued in.
int reopenParent(int childFd, const Level& expected, int& error)
{
    const int fd = ::openat(childFd, "..", kFolderFlags);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != expected.identity.device
        || static_cast<std::uint64_t>(st.st_ino) != expected.identity.inode) {
        error = ENOENT;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the folder `name` of `parentFd` with everything in it. Returns 0 or the first errno.
int removeFolderAt(int parentFd, const char* name)
{
    const int rootFd = ::openat(parentFd, name, kFolderFlags);
    if (rootFd < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR) {
            // It was a folder a moment ago and is a link or a file now: remove that, as itself.
            return ::unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
        }
        return error;
    }
    int identifyError = 0;
    const std::optional<FolderIdentity> holder = identifyFolder(parentFd, &identifyError);
    const std::optional<FolderIdentity> root = holder ? identifyFolder(rootFd, &identifyError) : std::nullopt;
    if (!root) {
        ::close(rootFd);
        return identifyError;
    }
    if (startsAnotherMount(*root, *holder)) {
        // The item itself is a mount point: what is mounted there is not ours to empty.
        ::close(rootFd);
        return EXDEV;
    }

    int firstError = 0;
    const auto note = [&firstError](int error) {
        if (firstError == 0)
            firstError = error;
    };

    std::vector<Level> stack;
    stack.push_back(Level{rootFd, nullptr, *root, name, {}, 0});
    note(readEntries(stack.back()));
    std::size_t firstOpen = 0;  // levels below this index have their descriptor closed

    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.next < top.entries.size()) {
            const Entry& entry = top.entries[top.next++];
            const char* child = entry.name.c_str();
            if (entry.type != DT_DIR) {
                if (::unlinkat(top.fd, child, 0) == 0 || errno == ENOENT)
                    continue;
                // EISDIR is Linux's answer for a folder, EPERM POSIX's (and also a plain
                // refusal); the open below tells them apart.
                if (errno != EISDIR && errno != EPERM) {
                    note(errno);
                    continue;
                }
            }
            const int childFd = ::openat(top.fd, child, kFolderFlags);
            if (childFd < 0) {
                const int error = errno;
                if (error == ENOENT)
                    continue;
                if (error == ELOOP || error == ENOTDIR) {
                    // Listed as a folder, now a link or a file: swapped meanwhile. Unlinking
                    // removes the link itself, never what it points at.
                    if (::unlinkat(top.fd, child, 0) != 0 && errno != ENOENT)
                        note(errno);
                    continue;
                }
                note(error);
                continue;
            }
            int identifyError = 0;
            const std::optional<FolderIdentity> identity = identifyFolder(childFd, &identifyError);
            if (!identity) {
                note(identifyError);
                ::close(childFd);
                continue;
            }
            if (startsAnotherMount(*identity, top.identity)) {
                // Another file system, or a folder bound here from elsewhere: never entered.
                note(EXDEV);
                ::close(childFd);
                continue;
            }
            Level level{childFd, nullptr, *identity, entry.name, {}, 0};
            note(readEntries(level));
            stack.push_back(std::move(level));
            if (stack.size() - firstOpen > kOpenLevels) {
                closeLevel(stack[firstOpen]);
                ++firstOpen;
            }
            continue;
        }

        // Everything below `top` has been tried: remove the folder itself from its parent.
        Level done = std::move(stack.back());
        stack.pop_back();
        int holderFd = parentFd;
        if (!stack.empty()) {
            Level& parent = stack.back();
            if (parent.fd < 0) {
                int error = 0;
                parent.fd = reopenParent(done.fd, parent, error);
                if (parent.fd < 0) {
                    // The upper folders cannot be found again safely: stop here.
                    closeLevel(done);
                    for (Level& level : stack)
                        closeLevel(level);
                    note(error);
                    return firstError;
                }
                firstOpen = stack.size() - 1;
            }
            holderFd = parent.fd;
        }
        closeLevel(done);
        if (::unlinkat(holderFd, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            note(errno);
    }
    return firstError;
}

} // namespace

std::optional<RemovalError> removePermanentlyAt(int parentFd, const char* name)
{
    if (!name || name[0] == '\0' || isDotOrDotDot(name) || std::strchr(name, '/'))
        return RemovalError{EINVAL};
    // Most items are files or links: one unlink and done. A folder answers EISDIR (Linux) or
    // EPERM (POSIX).
    if (::unlinkat(parentFd, name, 0) == 0)
        return std::nullopt;
    const int unlinkError = errno;
    if (unlinkError != EISDIR && unlinkError != EPERM)
        return RemovalError{unlinkError};
    struct stat st;
    if (unlinkError == EPERM
        && (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)))
        return RemovalError{unlinkError};
    if (const int error = removeFolderAt(parentFd, name); error != 0)
        return RemovalError{error};
    return std::nullopt;
}

std::optional<RemovalError> removePermanently(const PinnedItem& item)
{
    return removePermanentlyAt(item.folder(), item.name().c_str());
}

std::optional<RemovalError> removePermanently(const std::filesystem::path& path)
{
    if (!isUsableAbsolutePath(path))
        return RemovalError{EINVAL};
    const std::filesystem::path item = standardized(path);
    const std::filesystem::path name = item.filename();
    if (name.empty() || name == "." || name == "..")
        return RemovalError{EINVAL};
    const int parentFd = ::open(item.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return RemovalError{errno};
    std::optional<RemovalError> result = removePermanentlyAt(parentFd, name.c_str());
    ::close(parentFd);
    return result;
}

} // namespace platform
