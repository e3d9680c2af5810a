#include "platform/DirectoryWalker.h"

#include "common/CancellationToken.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The caller's spelling of the root, without trailing separators ("/" stays "/"), or nothing
// when it cannot name a file at all.
std::optional<std::string> rootText(const std::filesystem::path& root)
{
    std::string text = root.native();
    if (text.empty() || text.find('\0') != std::string::npos)
        return std::nullopt;
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

void appendComponent(std::string& path, std::string_view name)
{
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    path.append(name);
}

std::filesystem::path joined(const std::string& folder, std::string_view name)
{
    std::string text = folder;
    appendComponent(text, name);
    return std::filesystem::path(std::move(text));
}

// Opens `name` inside `parentFd` as a folder and checks it is the folder that was examined:
// a folder swapped for another between the look and the open is not entered.
int openExpectedFolder(int parentFd, const char* name, const FileMetadata& expected, int& error)
{
    const int fd = ::openat(parentFd, name, kOpenFolderFlags);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (static_cast<std::uint64_t>(st.st_dev) != expected.device
        || static_cast<std::uint64_t>(st.st_ino) != expected.inode) {
        // The folder that was looked at is no longer the one under that name.
        error = ENOENT;
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Frame {
    DIR* stream;
    std::size_t pathLength;
    int depth;
};

} // namespace

std::filesystem::path WalkEntry::path() const
{
    return joined(m_parentPath, m_name);
}

WalkResult walkDirectory(const std::filesystem::path& root, const WalkOptions& options,
                         const WalkVisitor& visit, const WalkErrorHandler& onError)
{
    WalkResult result;
    const auto fail = [&](std::filesystem::path path, int error) {
        ++result.errors;
        if (onError)
            onError(WalkError{std::move(path), error});
    };

    const std::optional<std::string> text = rootText(root);
    if (!text) {
        result.rootError = ENOENT;
        fail(root, result.rootError);
        return result;
    }
    const int rootFd = ::open(text->c_str(), kOpenFolderFlags);
    struct stat rootStat;
    if (rootFd < 0 || ::fstat(rootFd, &rootStat) != 0) {
        result.rootError = errno;
        if (rootFd >= 0)
            ::close(rootFd);
        fail(root, result.rootError);
        return result;
    }
    DIR* rootStream = ::fdopendir(rootFd);
    if (!rootStream) {
        result.rootError = errno;
        ::close(rootFd);
        fail(root, result.rootError);
        return result;
    }
    const auto rootDevice = static_cast<std::uint64_t>(rootStat.st_dev);

    // One path buffer for the whole walk: a folder's spelling is appended on the way down and
    // cut off on the way up, so no entry costs a path allocation unless the visitor asks.
    std::string folderPath = *text;
    std::vector<Frame> stack;
    stack.push_back(Frame{rootStream, folderPath.size(), 1});
    std::int64_t met = 0;

    while (!stack.empty()) {
        const Frame frame = stack.back();
        folderPath.resize(frame.pathLength);

        errno = 0;
        const dirent* raw = ::readdir(frame.stream);
        if (!raw) {
            if (errno != 0) {
                fail(std::filesystem::path(folderPath), errno);
                if (!options.continueOnError) {
                    result.stopped = true;
                    break;
                }
            }
            ::closedir(frame.stream);
            stack.pop_back();
            continue;
        }
        const char* name = raw->d_name;
        if (isDotOrDotDot(name))
            continue;
        if (options.skipHidden && name[0] == '.')
            continue;
        if (options.cancel && options.cancel->isCancelled()) {
            result.cancelled = true;
            break;
        }
        ++met;
        if (options.checkpoint && options.checkpointInterval > 0 && met % options.checkpointInterval == 0
            && !options.checkpoint(met)) {
            result.stopped = true;
            break;
        }

        const int folderFd = ::dirfd(frame.stream);
        int error = 0;
        const std::optional<FileMetadata> metadata = readMetadataAt(folderFd, name, &error);
        if (!metadata) {
            fail(joined(folderPath, name), error);
            if (!options.continueOnError) {
                result.stopped = true;
                break;
            }
            continue;
        }

        ++result.entries;
        const WalkEntry entry(folderPath, name, *metadata, folderFd, frame.depth);
        const WalkAction action = visit ? visit(entry) : WalkAction::proceed;
        bool enter = false;
        switch (action) {
        case WalkAction::proceed:
            enter = true;
            break;
        case WalkAction::skipChildren:
            break;
        case WalkAction::stop:
            result.stopped = true;
            break;
        }
        if (result.stopped)
            break;
        if (!enter || !metadata->isDirectory())
            continue;
        if (options.skipPackageContents && metadata->isPackage)
            continue;
        if (options.sameDevice && metadata->device != rootDevice)
            continue;

        const int childFd = openExpectedFolder(folderFd, name, *metadata, error);
        DIR* childStream = childFd >= 0 ? ::fdopendir(childFd) : nullptr;
        if (!childStream) {
            if (childFd >= 0) {
                error = errno;
                ::close(childFd);
            }
            fail(joined(folderPath, name), error);
            if (!options.continueOnError) {
                result.stopped = true;
                break;
            }
            continue;
        }
        appendComponent(folderPath, name);
        stack.push_back(Frame{childStream, folderPath.size(), frame.depth + 1});
    }

    for (const Frame& frame : stack)
        ::closedir(frame.stream);
    return result;
}

std::optional<std::vector<DirectoryEntry>> listDirectory(const std::filesystem::path& folder, bool skipHidden)
{
    const std::optional<std::string> text = rootText(folder);
    if (!text)
        return std::nullopt;
    const int fd = ::open(text->c_str(), kOpenFolderFlags);
    if (fd < 0)
        return std::nullopt;
    DIR* stream = ::fdopendir(fd);
    if (!stream) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<DirectoryEntry> entries;
    while (true) {
        errno = 0;
        const dirent* raw = ::readdir(stream);
        if (!raw)
            break;
        const char* name = raw->d_name;
        if (isDotOrDotDot(name) || (skipHidden && name[0] == '.'))
            continue;
        entries.push_back(DirectoryEntry{joined(*text, name), readMetadataAt(::dirfd(stream), name)});
    }
    const int readError = errno;
    ::closedir(stream);
    // A listing cut short by a read error would pass for a complete one.
    if (readError != 0)
        return std::nullopt;
    return entries;
}

} // namespace platform
