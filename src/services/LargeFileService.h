#pragma once

#include "services/LargeFileScanning.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

// Walks folders of the user's home and returns the largest regular files at or above a size,
// biggest first, at most `resultLimit` of them. Hidden files and folders and package contents
// are never entered or listed; symbolic links are not followed. Each file is listed once: a
// folder that another given folder's walk reaches (the same folder again, or one inside it,
// as when user-dirs.dirs puts Downloads inside Documents) is not walked on its own, and a file
// met again under another name (a hard link) is left out. Holds nothing between calls;
// nothing is reported as an error.
class LargeFileService final : public LargeFileScanning {
public:
    static constexpr std::size_t resultLimit = 500;

    // `home` is the home folder as the system reports it; the default folders lie below it.
    explicit LargeFileService(std::filesystem::path home);

    const std::filesystem::path& home() const { return m_home; }

    // The XDG user folders of `home` (user-dirs.dirs, else ~/Downloads, …): Downloads, Desktop,
    // Documents, Videos, Music and Pictures, in that order (platform::DesktopLocations).
    static std::vector<std::filesystem::path> defaultFolders(const std::filesystem::path& home);

    // Runs `scanSync` on the shared worker pool.
    QFuture<std::vector<CleanableItem>> scan(std::optional<std::vector<std::filesystem::path>> roots, qint64 minimumBytes,
                                             CancellationTokenPtr cancel, Progress progress = {}) override;

    // The walk itself, on the calling thread. Folders that do not exist, and folders another
    // one's walk covers, are left out first; folder i of the m remaining reports i / m with its last path component (not localized)
    // and its path; the end is 1.0 with an empty text. A file's size is its allocated size,
    // else its length; a size equal to `minimumBytes` is kept. Once `cancel` trips the walk
    // ends and the result is empty.
    std::vector<CleanableItem> scanSync(const std::optional<std::vector<std::filesystem::path>>& roots, qint64 minimumBytes,
                                        const CancellationToken& cancel, const Progress& progress = {}) const;

private:
    std::filesystem::path m_home;
};
