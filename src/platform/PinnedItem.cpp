/*
 * Opens the folder that holds an item, keeps the descriptor and asks /proc/self/fd which path the
 * kernel gives it. pin() standardizes the path, splits off the last component, opens the parent
 * and reads the parent's real path through realPathOf(), so the descriptor and the stored path
 * stem from one open. resolveOpenedFolder() uses the same read-back for a whole folder, but closes
 * the descriptor at once and falls back to resolvePath() when the open or the reading fails. A
 * PinnedItem owns its descriptor, and -1 marks an object that was moved from.
 */
#include "platform/PinnedItem.h"

#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::filesystem::path> realPathOf(int fd, int* error)
{
    const auto fail = [error](int code) -> std::optional<std::filesystem::path> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink(link, buffer.data(), buffer.size());
        if (n < 0) {
            // Without /proc the folder's place cannot be told; that is not the folder gone, and
            // must not read as "already removed".
            return fail(errno == ENOENT ? EOPNOTSUPP : errno);
        }
        // readlink cuts a long target off silently, so a result that fills the buffer may be
        // incomplete. The buffer doubles (4096, 8192 and so on) until at least one byte stays
        // unused.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // A deleted folder reads as "<path> (deleted)", which names nothing; the link count tells it
    // from a folder really named so. Any other reading is a place the folder had when read.
    static constexpr std::string_view kDeleted = " (deleted)";
    if (std::string_view(buffer.data(), buffer.size()).ends_with(kDeleted)) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return fail(errno);
        if (st.st_nlink == 0)
            return fail(ENOENT);
    }
    std::filesystem::path path(std::string(buffer.begin(), buffer.end()));
    // Anything but an absolute path (a folder outside this process's root) is no place to judge.
    if (!isUsableAbsolutePath(path))
        return fail(ENOENT);
    return path;
}

PathResolution resolveOpenedFolder(const std::filesystem::path& folder)
{
    if (!isUsableAbsolutePath(folder))
        return {};
    // O_PATH needs no read permission on the folder itself, so one that may be entered but not
    // listed still opens. O_DIRECTORY makes anything but a folder fail here.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return resolvePath(folder);
    std::optional<std::filesystem::path> real = realPathOf(fd);
    ::close(fd);
    if (!real)
        return resolvePath(folder);
    if (!isStandardized(*real))
        real = standardized(*real);
    return {std::move(real), true};
}

std::optional<PinnedItem> PinnedItem::pin(const std::filesystem::path& path, int* error)
{
    const auto fail = [error](int code) -> std::optional<PinnedItem> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    if (!isUsableAbsolutePath(path))
        return fail(EINVAL);
    const std::filesystem::path item = standardized(path);
    std::string name = item.filename().native();
    // The root has an empty filename, and "." or ".." would name the folder itself or its parent
    // rather than an entry in it.
    if (name.empty() || name == "." || name == "..")
        return fail(EINVAL);
    const int fd = ::open(item.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // The reason travels in its own variable because the close below may overwrite errno.
    int failure = 0;
    std::optional<std::filesystem::path> folderPath = realPathOf(fd, &failure);
    if (!folderPath) {
        ::close(fd);
        return fail(failure);
    }
    // From here the object owns the descriptor; the failure path above has to close it itself.
    return PinnedItem(fd, std::move(name), std::move(*folderPath));
}

PinnedItem::PinnedItem(int folderFd, std::string name, std::filesystem::path folderPath)
    : m_folder(folderFd), m_name(std::move(name)), m_folderPath(std::move(folderPath))
{
}

PinnedItem::~PinnedItem()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
PinnedItem::PinnedItem(PinnedItem&& other) noexcept
    : m_folder(std::exchange(other.m_folder, -1)), m_name(std::move(other.m_name)),
      m_folderPath(std::move(other.m_folderPath))
{
}

PinnedItem& PinnedItem::operator=(PinnedItem&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = std::exchange(other.m_folder, -1);
        m_name = std::move(other.m_name);
        m_folderPath = std::move(other.m_folderPath);
    }
    return *this;
}

} // namespace platform
