/*
 * Reads a file's metadata without following a final link, and judges from it when the file was
 * created, whether it is still the same file and whether it is gone. readMetadata cleans up the
 * path and hands it to readMetadataAt, which tries statx and falls back to fstatat; both readers
 * fill the same FileMetadata. The fallback is remembered in one flag shared by the whole process.
 * FileIdentity keeps a few of those values for a later comparison, and isGone works from the errno
 * of a failed read.
 */
#include "platform/FileMetadata.h"

#include "platform/FileSystemPaths.h"
#include "platform/PackageExtensions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

// Some sandboxes reject statx; after the first refusal every read goes through fstatat.
std::atomic<bool> g_statxUnavailable{false};

FileKind kindOf(unsigned mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    if (S_ISDIR(mode))
        return FileKind::directory;
    if (S_ISLNK(mode))
        return FileKind::symbolicLink;
    return FileKind::other;
}

FileTime fromStatx(const struct statx_timestamp& t)
{
    return FileTime{t.tv_sec, static_cast<std::int32_t>(t.tv_nsec)};
}

FileTime fromTimespec(const struct timespec& t)
{
    return FileTime{static_cast<std::int64_t>(t.tv_sec), static_cast<std::int32_t>(t.tv_nsec)};
}

bool readWithStatx(int directoryFd, const char* name, FileMetadata& out, int& error)
{
    struct statx st;
    // AT_NO_AUTOMOUNT: looking at an automount point must not mount it.
    if (::statx(directoryFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
        error = errno;
        return false;
    }
    out.kind = kindOf(st.stx_mode);
    out.fileSize = static_cast<std::int64_t>(st.stx_size);
    // The mask tells which fields the file system really supplied; the others stay absent instead
    // of passing for zero. Blocks are 512-byte units whatever the file system's own block size, so
    // 8 blocks are 4096 bytes.
    if (st.stx_mask & STATX_BLOCKS)
        out.allocatedSize = static_cast<std::int64_t>(st.stx_blocks) * 512;
    if (st.stx_mask & STATX_MTIME)
        out.modified = fromStatx(st.stx_mtime);
    if (st.stx_mask & STATX_ATIME)
        out.accessed = fromStatx(st.stx_atime);
    if (st.stx_mask & STATX_BTIME)
        out.created = fromStatx(st.stx_btime);
    if (st.stx_mask & STATX_CTIME)
        out.changed = fromStatx(st.stx_ctime);
    // Encoded as st_dev is, so it compares with fstat of an open descriptor.
    out.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    out.inode = st.stx_ino;
    out.mode = st.stx_mode;
    out.linkCount = st.stx_nlink;
    out.owner = st.stx_uid;
    return true;
}

bool readWithFstatat(int directoryFd, const char* name, FileMetadata& out, int& error)
{
    struct stat st;
    if (::fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) {
        error = errno;
        return false;
    }
    out.kind = kindOf(st.st_mode);
    out.fileSize = static_cast<std::int64_t>(st.st_size);
    out.allocatedSize = static_cast<std::int64_t>(st.st_blocks) * 512;
    // struct stat has no birth time, so `created` stays absent on this route and creationTime()
    // falls back to the modification time.
    out.modified = fromTimespec(st.st_mtim);
    out.accessed = fromTimespec(st.st_atim);
    out.changed = fromTimespec(st.st_ctim);
    out.device = static_cast<std::uint64_t>(st.st_dev);
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    out.mode = st.st_mode;
    out.linkCount = static_cast<std::uint32_t>(st.st_nlink);
    out.owner = st.st_uid;
    return true;
}

// The last component of a path as text, ignoring trailing separators ("a/b.app/" -> "b.app").
std::string lastComponent(const std::string& text)
{
    std::size_t end = text.size();
    while (end > 1 && text[end - 1] == '/')
        --end;
    // For "a/b.app/" end is 7, the slash is found at 1 and five characters from 2 are kept. A bare
    // "/" gives an empty string.
    const std::size_t slash = text.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return text.substr(begin, end - begin);
}

} // namespace

QDateTime FileTime::toDateTime() const
{
    // Some file systems store any 64-bit time (tmpfs keeps 2^62 s); seconds * 1000 would
    // overflow, so times are held to years 1 to 9999, which dates and formatters handle.
    constexpr std::int64_t earliest = -62'135'596'800;   // 0001-01-01T00:00:00Z
    constexpr std::int64_t latest = 253'402'300'799;     // 9999-12-31T23:59:59Z
    const std::int64_t clamped = std::clamp(seconds, earliest, latest);
    // The fraction is dropped once the seconds were clamped, so an out-of-range time lands exactly
    // on the limit. Within range, 1,500,000 ns adds 1 ms.
    const std::int64_t millis = clamped == seconds ? nanoseconds / 1'000'000 : 0;
    return QDateTime::fromMSecsSinceEpoch(clamped * 1000 + millis);
}

namespace {

constexpr std::int64_t kFirstRealSecond = 315'532'800;   // 1980-01-01T00:00:00Z

} // namespace

bool FileTime::isPlaceholder() const
{
    // Zero and negative times fall below the bound too, so an unset timestamp of 0 counts as a
    // placeholder.
    return seconds < kFirstRealSecond;
}

bool FileTime::isPlaceholder(const QDateTime& date)
{
    return date.toSecsSinceEpoch() < kFirstRealSecond;
}

std::optional<FileTime> FileMetadata::creationTime() const
{
    const auto real = [](const std::optional<FileTime>& time) {
        return time && !time->isPlaceholder() ? time : std::nullopt;
    };
    const std::optional<FileTime> birth = real(created);
    const std::optional<FileTime> modification = real(modified);
    // A copy that keeps its modification time has a newer birth time: born in 2024 but modified in
    // 2010, it reports 2010. A placeholder on either side is ignored, and with two of them there
    // is no answer.
    if (birth && modification)
        return std::min(*birth, *modification);
    return birth ? birth : modification;
}

std::optional<FileMetadata> readMetadataAt(int directoryFd, const char* name, int* error)
{
    FileMetadata metadata;
    int failure = 0;
    bool ok = false;
    if (!g_statxUnavailable.load(std::memory_order_relaxed)) {
        ok = readWithStatx(directoryFd, name, metadata, failure);
        // Only these two errors switch to fstatat. Others, such as ENOENT, are the answer for this
        // file and go to the caller.
        if (!ok && (failure == ENOSYS || failure == EPERM)) {
            // Relaxed order is enough because the flag guards no other data: a thread that misses
            // the update merely tries statx once more.
            g_statxUnavailable.store(true, std::memory_order_relaxed);
            metadata = FileMetadata{};
            ok = readWithFstatat(directoryFd, name, metadata, failure);
        }
    } else {
        ok = readWithFstatat(directoryFd, name, metadata, failure);
    }
    if (!ok) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    // Links are not followed, so a link to a package has kind symbolicLink and is never marked as
    // one.
    if (metadata.kind == FileKind::directory) {
        const std::string leaf = lastComponent(name);
        metadata.isPackage = hasPackageExtension(leaf);
    }
    return metadata;
}

std::optional<FileMetadata> readMetadata(const std::filesystem::path& path, int* error)
{
    std::string text = path.native();
    // An embedded NUL would make the kernel read a different, shorter path.
    if (text.empty() || text.find('\0') != std::string::npos) {
        if (error)
            *error = ENOENT;
        return std::nullopt;
    }
    // A trailing separator makes the kernel follow a link in the last component.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // The trimming stops at one character, so "/home//" becomes "/home" while "/" stays the root.
    return readMetadataAt(AT_FDCWD, text.c_str(), error);
}

FileIdentity FileIdentity::of(const FileMetadata& values)
{
    return FileIdentity{values.kind, values.device, values.inode, values.fileSize, values.modified};
}

bool FileIdentity::matches(const FileMetadata& now) const
{
    if (now.kind != kind || now.device != device || now.inode != inode)
        return false;
    // A directory's size and modification time change as entries come and go, so device and inode
    // alone identify it.
    if (kind == FileKind::directory)
        return true;
    return now.fileSize == fileSize && now.modified == modified;
}

bool isGone(const std::filesystem::path& path)
{
    if (!isUsableAbsolutePath(path))
        return false;
    int error = 0;
    if (readMetadata(path, &error))
        return false;
    // ENOTDIR means a parent on the path is no longer a directory, so the file cannot be there
    // either. Other errors, such as EACCES, prove nothing and give false.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace platform
