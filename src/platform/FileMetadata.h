#pragma once

#include <QDateTime>

#include <cstdint>
#include <filesystem>
#include <optional>

// What the engine knows about one file-system entry, read with one lstat-like call that never
// follows a symbolic link at the last component. Every size, date and flag the engine uses
// comes from here (or from the directory walker, which fills the same record).
namespace platform {

enum class FileKind { regular, directory, symbolicLink, other };

// A file time as the kernel gives it. Kept raw so walks over millions of entries build no
// QDateTime; convert when a record needs one.
struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;

    friend auto operator<=>(const FileTime&, const FileTime&) = default;

    // Local time, millisecond precision.
    QDateTime toDateTime() const;

    // Before 1980-01-01T00:00:00Z: an unset or zeroed time (a camera card without a clock, an
    // archive without times), never a moment a file came to be.
    bool isPlaceholder() const;
    static bool isPlaceholder(const QDateTime& date);
};

struct FileMetadata {
    FileKind kind = FileKind::other;
    // A folder whose name carries a bundle extension (platform/PackageExtensions.h).
    bool isPackage = false;
    // The logical length in bytes.
    std::int64_t fileSize = 0;
    // Blocks × 512, when the file system reports blocks.
    std::optional<std::int64_t> allocatedSize;
    std::optional<FileTime> modified;
    std::optional<FileTime> accessed;
    // Birth time, where the file system keeps one.
    std::optional<FileTime> created;
    // The last change of the entry itself (its contents, owner, links …): ctime.
    std::optional<FileTime> changed;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;
    std::uint32_t linkCount = 0;
    std::uint32_t owner = 0;

    // When the file came to be, as a person means it: the earlier of the birth time and the
    // modification time. A copy or a restore (cp -a, a backup, a new disk) keeps the
    // modification time, while its birth time is the day it reached this disk. A placeholder
    // time never competes: it would be the earlier one every time. Nothing when neither is real.
    // Every "created" date (the duplicates' keeper, an application's install date) is this one.
    std::optional<FileTime> creationTime() const;

    bool isDirectory() const { return kind == FileKind::directory; }
    bool isRegularFile() const { return kind == FileKind::regular; }
    bool isSymbolicLink() const { return kind == FileKind::symbolicLink; }
    // What the item takes on disk: the allocated size, else the logical length.
    std::int64_t sizeOnDisk() const { return allocatedSize.value_or(fileSize); }
};

// Which entry a scan saw under a name, so that the removal can tell, right before it acts,
// that the name now holds another file: one renamed or saved over it, a folder or a link in
// its place, or the same file rewritten.
struct FileIdentity {
    FileKind kind = FileKind::other;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t fileSize = 0;
    std::optional<FileTime> modified;

    static FileIdentity of(const FileMetadata& values);

    // Whether `now` is still this entry: the same kind, device and inode and, for anything but
    // a folder, the same length and modification time. A folder's own length and time move
    // whenever an entry inside it comes or goes, so a folder is held to being the same folder.
    bool matches(const FileMetadata& now) const;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Reads the entry at `path` without following a link in its last component. On failure
// returns nothing and, when `error` is given, stores the errno there.
std::optional<FileMetadata> readMetadata(const std::filesystem::path& path, int* error = nullptr);

// Whether the entry at `path` is gone for good: it, or a folder on its way, no longer exists.
// Any other failure (a folder that cannot be searched, for one) says nothing about the entry,
// and neither does a path the system cannot look at.
bool isGone(const std::filesystem::path& path);

// The same for `name` inside the open folder `directoryFd`; `name` is a single component.
// The package flag is decided from `name`.
std::optional<FileMetadata> readMetadataAt(int directoryFd, const char* name, int* error = nullptr);

} // namespace platform
