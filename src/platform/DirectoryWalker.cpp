#include "platform/DirectoryWalker.h"

#include "common/CancellationToken.h"
#include "platform/MountBoundary.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Folders held open on the way down. A deep tree would otherwise hold one descriptor per level
// and run the whole process out of them (pipes, sockets and files opened elsewhere would fail).
constexpr std::size_t kOpenLevels = 64;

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
int openExpectedFolder(int parentFd, const char* name, const FileMetadata& expected, FolderIdentity& identity,
                       int& error)
{
    const int fd = ::openat(parentFd, name, kOpenFolderFlags);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    const std::optional<FolderIdentity> opened = identifyFolder(fd, &error);
    if (!opened) {
        ::close(fd);
        return -1;
    }
    if (opened->device != expected.device || opened->inode != expected.inode) {
        // The folder that was looked at is no longer the one under that name.
        error = ENOENT;
        ::close(fd);
        return -1;
    }
    identity = *opened;
    return fd;
}

// One folder on the way down. The deepest folders are listed through their open stream; the
// upper ones, past kOpenLevels, have read the rest of their names ahead and are closed until
// the walk comes back up to them.
struct Frame {
    DIR* stream = nullptr;           // null once the names were read ahead
    int fd = -1;                     // the folder; -1 while closed
    std::vector<std::string> rest;   // names read ahead, taken from `next` on
    std::size_t next = 0;
    std::size_t pathLength = 0;      // the folder's spelling is the walk's path buffer up to here
    int depth = 0;                   // of the folder's own entries
    FolderIdentity identity;
};

Frame openedFrame(DIR* stream, std::size_t pathLength, int depth, const FolderIdentity& identity)
{
    Frame frame;
    frame.stream = stream;
    frame.fd = ::dirfd(stream);
    frame.pathLength = pathLength;
    frame.depth = depth;
    frame.identity = identity;
    return frame;
}

// The frame's next name; null at its end, with `error` set when the listing failed.
const char* nextName(Frame& frame, int& error)
{
    error = 0;
    if (frame.stream) {
        errno = 0;
        const dirent* raw = ::readdir(frame.stream);
        if (!raw) {
            error = errno;
            return nullptr;
        }
        return raw->d_name;
    }
    if (frame.next < frame.rest.size())
        return frame.rest[frame.next++].c_str();
    return nullptr;
}

// Reads the rest of the frame's names and closes it. Returns 0 or the errno of a failed read;
// the names read until then stay.
int readAheadAndClose(Frame& frame)
{
    if (!frame.stream) {
        // Opened again on the way up: its names were read ahead already.
        ::close(frame.fd);
        frame.fd = -1;
        return 0;
    }
    int error = 0;
    while (const char* name = nextName(frame, error))
        if (!isDotOrDotDot(name))
            frame.rest.emplace_back(name);
    ::closedir(frame.stream);  // closes frame.fd as well
    frame.stream = nullptr;
    frame.fd = -1;
    return error;
}

void closeFrame(Frame& frame)
{
    if (frame.stream)
        ::closedir(frame.stream);
    else if (frame.fd >= 0)
        ::close(frame.fd);
    frame.stream = nullptr;
    frame.fd = -1;
}

// Opens the closed `parent` again through ".." of its open child, checked by device and inode:
// a folder moved elsewhere meanwhile is not continued in. 0 or the errno.
int reopenThroughChild(const Frame& child, Frame& parent)
{
    const int fd = ::openat(child.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    const std::optional<FolderIdentity> identity = identifyFolder(fd, &error);
    if (!identity || identity->device != parent.identity.device || identity->inode != parent.identity.inode) {
        ::close(fd);
        return identity ? ENOENT : error;
    }
    parent.fd = fd;
    return 0;
}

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
    int rootError = 0;
    const std::optional<FolderIdentity> rootIdentity = rootFd >= 0 ? identifyFolder(rootFd, &rootError) : std::nullopt;
    if (!rootIdentity) {
        result.rootError = rootFd < 0 ? errno : rootError;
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

    // One path buffer for the whole walk: a folder's spelling is appended on the way down and
    // cut off on the way up, so no entry costs a path allocation unless the visitor asks.
    std::string folderPath = *text;
    std::vector<Frame> stack;
    stack.push_back(openedFrame(rootStream, folderPath.size(), 1, *rootIdentity));
    std::size_t firstOpen = 0;  // frames below this index are closed
    std::int64_t met = 0;

    while (!stack.empty()) {
        Frame& frame = stack.back();
        folderPath.resize(frame.pathLength);

        int error = 0;
        const char* name = nextName(frame, error);
        if (!name) {
            if (error != 0) {
                fail(std::filesystem::path(folderPath), error);
                if (!options.continueOnError) {
                    result.stopped = true;
                    break;
                }
            }
            Frame done = std::move(stack.back());
            stack.pop_back();
            if (!stack.empty() && stack.back().fd < 0) {
                if (const int reopenError = reopenThroughChild(done, stack.back()); reopenError != 0) {
                    // The folders above cannot be found again safely: what they had left to
                    // list is lost, and the walk ends short.
                    for (const Frame& lost : stack)
                        fail(std::filesystem::path(folderPath.substr(0, lost.pathLength)), reopenError);
                    closeFrame(done);
                    stack.clear();
                    break;
                }
                firstOpen = stack.size() - 1;
            }
            closeFrame(done);
            continue;
        }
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

        const int folderFd = frame.fd;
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
        if (options.sameDevice && metadata->device != frame.identity.device)
            continue;

        FolderIdentity childIdentity;
        const int childFd = openExpectedFolder(folderFd, name, *metadata, childIdentity, error);
        if (childFd >= 0 && options.sameDevice && startsAnotherMount(childIdentity, frame.identity)) {
            // A mount point that keeps the device number: a bind mount of this file system.
            ::close(childFd);
            continue;
        }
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
        const int childDepth = frame.depth + 1;
        stack.push_back(openedFrame(childStream, folderPath.size(), childDepth, childIdentity));  // `frame` dangles now
        if (stack.size() - firstOpen > kOpenLevels) {
            Frame& upper = stack[firstOpen];
            if (const int readError = readAheadAndClose(upper); readError != 0)
                fail(std::filesystem::path(folderPath.substr(0, upper.pathLength)), readError);
            ++firstOpen;
        }
    }

    for (Frame& frame : stack)
        closeFrame(frame);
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
