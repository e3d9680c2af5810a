#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// Where one mount ends and another begins, seen from open folders. A changed device number is
// not enough: a bind mount of the same file system keeps it, so a folder bound from elsewhere
// (the Documents folder bound inside a cache, say) would pass for an ordinary subfolder and be
// emptied with it. The kernel flags the root of every mount (statx's STATX_ATTR_MOUNT_ROOT) and
// numbers the mounts (STATX_MNT_ID); either tells a bind mount apart.
namespace platform {

struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // The root of a mount, of another file system or bound from a folder of the same one.
    bool mountRoot = false;
    // The mount the folder lies on, where the kernel says.
    std::optional<std::uint64_t> mountId;
};

// Identifies the open descriptor `fd` (O_PATH descriptors too). Nothing, with the errno in
// `error` when given, when it cannot be examined.
std::optional<FolderIdentity> identifyFolder(int fd, int* error = nullptr);

// Whether `child`, found inside `parent`, begins another mount: flagged as a mount's root, on
// another device, or on another mount.
bool startsAnotherMount(const FolderIdentity& child, const FolderIdentity& parent);

// Whether the entry `name` of the open folder `folderFd` begins another mount than the folder's,
// examined without following a link or triggering an automount. An entry that cannot be
// examined counts as one: the caller is about to act on it and must not.
bool isMountPointAt(int folderFd, const char* name);

// Whether the folder `folder`, a real path (no links in it), is the top of a mounted file system:
// the root folder, or a folder that begins another mount than its parent's. A folder that cannot
// be examined is not.
bool isMountTop(const std::filesystem::path& folder);

} // namespace platform
