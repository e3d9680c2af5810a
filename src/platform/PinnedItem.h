#pragma once

#include "platform/FileSystemPaths.h"

#include <filesystem>
#include <optional>
#include <string>

// An item held by the folder it lies in. The folder is opened once, and every later step (the
// safety policy's verdict, the removal, the Trash move) works relative to that open folder, so
// a folder above the item swapped for a link after the check cannot send the removal elsewhere.
// The links above the item are followed once, at the open, as the kernel reads the path; the
// real path of the opened folder is then read back from the descriptor, and that is the path
// the policy must judge.
namespace platform {

class PinnedItem {
public:
    // Opens the folder that holds `path` (standardized first). Nothing, with the errno in `error`
    // when given, when `path` names no entry of a folder (EINVAL), the folder cannot be opened,
    // or its real path cannot be read (the folder was deleted meanwhile: ENOENT; no /proc to
    // ask: EOPNOTSUPP).
    static std::optional<PinnedItem> pin(const std::filesystem::path& path, int* error = nullptr);

    // Takes `folderFd` over; `name` is one component, `folderPath` the folder's real path.
    PinnedItem(int folderFd, std::string name, std::filesystem::path folderPath);
    ~PinnedItem();
    PinnedItem(PinnedItem&& other) noexcept;
    PinnedItem& operator=(PinnedItem&& other) noexcept;
    PinnedItem(const PinnedItem&) = delete;
    PinnedItem& operator=(const PinnedItem&) = delete;

    // The open folder (an O_PATH descriptor: good for the *at calls, not for reading).
    int folder() const { return m_folder; }
    // The item's name in it.
    const std::string& name() const { return m_name; }
    // The real path of the open folder as it was read when pinned.
    const std::filesystem::path& folderPath() const { return m_folderPath; }
    // folderPath() / name().
    std::filesystem::path path() const { return m_folderPath / m_name; }

private:
    int m_folder = -1;
    std::string m_name;
    std::filesystem::path m_folderPath;
};

// The real path of the open folder `fd`, read back from the kernel; nothing when it has none
// any more (deleted) or cannot be read.
std::optional<std::filesystem::path> realPathOf(int fd, int* error = nullptr);

// resolvePath(folder)'s answer read back from the kernel: the folder is opened, its links followed
// as any path's are, and its real path read from the descriptor, in a few calls however deep it
// lies, where resolvePath looks at each component in turn. A folder that cannot be opened (missing,
// a file, out of reach) is resolved by resolvePath. For a batch that must see every folder as it
// is at the time, yet cannot afford to look at each component of each path.
PathResolution resolveOpenedFolder(const std::filesystem::path& folder);

} // namespace platform
