/*
 * Decides whether a folder begins another mount by comparing its identity (device, mount number,
 * mount-root flag) with that of the folder above it. Identities come from statx, or from the older
 * stat calls when statx is refused. When the question cannot be settled, isMountPointAt mostly
 * answers true, while isMountTop answers false for a folder it cannot open.
 */
#include "platform/MountBoundary.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

// Where statx is refused (some sandboxes), the mount number comes from the descriptor's
// /proc entry instead.
std::optional<std::uint64_t> mountIdFromFdinfo(int fd)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fdinfo/%d", fd);
    const int info = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (info < 0)
        return std::nullopt;
    char text[1024];
    const ssize_t n = ::read(info, text, sizeof text - 1);
    ::close(info);
    if (n <= 0)
        return std::nullopt;
    const std::string_view content(text, static_cast<std::size_t>(n));
    constexpr std::string_view key = "mnt_id:";
    const std::size_t at = content.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    // A line "mnt_id:\t29" gives 29: the tab is skipped here because from_chars accepts no leading
    // white space.
    std::size_t begin = at + key.size();
    while (begin < content.size() && (content[begin] == ' ' || content[begin] == '\t'))
        ++begin;
    std::uint64_t id = 0;
    const auto [end, failure] = std::from_chars(content.data() + begin, content.data() + content.size(), id);
    if (failure != std::errc{} || end == content.data() + begin)
        return std::nullopt;
    return id;
}

// On failure `out` stays untouched and `error` holds errno, so a caller can fill the same identity
// another way.
bool fromStatx(int dirFd, const char* name, int flags, FolderIdentity& out, int& error)
{
    struct statx st;
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID, &st) != 0) {
        error = errno;
        return false;
    }
    out.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    out.inode = st.stx_ino;
    // The mask tells whether the attribute is reported at all; a clear bit without it means
    // unknown, which is kept as false.
    out.mountRoot = (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    if (st.stx_mask & STATX_MNT_ID)
        out.mountId = st.stx_mnt_id;
    return true;
}

} // namespace

std::optional<FolderIdentity> identifyFolder(int fd, int* error)
{
    FolderIdentity identity;
    int failure = 0;
    // An empty name with AT_EMPTY_PATH asks about the descriptor itself, which also works for one
    // opened with O_PATH.
    if (fromStatx(fd, "", AT_EMPTY_PATH, identity, failure))
        return identity;
    // Just these two errors mean that the call itself is unavailable; others concern the folder
    // and are returned.
    if (failure != ENOSYS && failure != EPERM) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.mountId = mountIdFromFdinfo(fd);
    return identity;
}

bool startsAnotherMount(const FolderIdentity& child, const FolderIdentity& parent)
{
    if (child.mountRoot || child.device != parent.device)
        return true;
    // A bind mount can share its parent's device, so numbers such as 29 and 41 still tell them
    // apart. An unknown number on either side counts as no difference.
    return child.mountId && parent.mountId && *child.mountId != *parent.mountId;
}

bool isMountPointAt(int folderFd, const char* name)
{
    const std::optional<FolderIdentity> folder = identifyFolder(folderFd);
    if (!folder)
        return true;
    FolderIdentity entry;
    int error = 0;
    if (fromStatx(folderFd, name, AT_SYMLINK_NOFOLLOW, entry, error))
        return startsAnotherMount(entry, *folder);
    if (error != ENOSYS && error != EPERM)
        return error != ENOENT;  // a vanished entry begins nothing
    struct stat st;
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
        return errno != ENOENT;
    // The entry has no open descriptor whose fdinfo could be read, so the device number decides.
    return static_cast<std::uint64_t>(st.st_dev) != folder->device;
}

bool isMountTop(const std::filesystem::path& folder)
{
    if (!folder.is_absolute())
        return false;
    if (!folder.has_relative_path())
        return true;  // "/"
    // O_PATH needs no read permission on the folder, and O_NOFOLLOW makes a symbolic link in the
    // last place fail.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::optional<FolderIdentity> identity = identifyFolder(fd);
    // Going up from the open descriptor avoids resolving the path again, so it must come before
    // the close.
    const int parentFd = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    // Without a parent to compare, the folder's own mount-root flag is the remaining evidence.
    if (parentFd < 0)
        return identity && identity->mountRoot;
    const std::optional<FolderIdentity> parent = identifyFolder(parentFd);
    ::close(parentFd);
    return identity && parent && startsAnotherMount(*identity, *parent);
}

} // namespace platform
