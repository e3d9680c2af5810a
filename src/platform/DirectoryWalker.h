#pragma once

#include "platform/FileMetadata.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CancellationToken;

// Walks a folder tree through directory descriptors (openat, fdopendir, statx/fstatat), so a
// folder renamed or swapped for a symbolic link during the walk cannot send it elsewhere.
// Promises:
// - a symbolic link is reported as a link and never followed, the root included (a root that
//   is a link fails to open, unless the caller asks for it to be followed); links in the
//   components above the root are the kernel's to follow;
// - entries come depth first, each folder's entries in the order the file system lists them,
//   a folder before its contents; the root itself is not reported;
// - every reported entry carries its metadata, read without following links;
// - no path is built for an entry unless the visitor asks for it (WalkEntry::path);
// - no exception escapes; failures are counted and handed to the error handler;
// - the folders held open are bounded, however deep the tree and however many threads walk
//   it: at most a fixed number per thread, and all walks of the process together within one
//   budget of half the process's descriptor limit (each thread may always hold its current
//   folder and the one it opens below). Past that an upper folder reads the rest of its names
//   ahead and closes, and is opened again through ".." (checked by device and inode) when the
//   walk comes back to it;
// - a folder that cannot be opened, for want of descriptors as for any other reason, counts as
//   an error of the walk (WalkResult::complete() is false), never as a folder with nothing in it.
namespace platform {

struct WalkOptions {
    // The root may itself be a symbolic link to a folder, which is then followed, once, as it is
    // opened: a folder the session names (a home folder reached through a link, /home/ann ->
    // /data/ann). Links below the root are never followed.
    bool followRootLink = false;
    // Names beginning with "." are neither reported nor entered.
    bool skipHidden = false;
    // Packages are reported but not entered.
    bool skipPackageContents = false;
    // Mount points are reported but not entered: folders on another device than the root, and
    // folders where a mount of the same file system begins (bind mounts; platform/MountBoundary.h).
    bool sameDevice = false;
    // When false, the first failure ends the walk.
    bool continueOnError = true;
    // Checked before each entry; once it trips the walk ends, marked cancelled.
    const CancellationToken* cancel = nullptr;
    // Asked whether to go on each time the count of entries met (counted before each is read,
    // so unreadable ones count too) reaches a multiple of `checkpointInterval`; false ends the
    // walk before that entry, marked stopped. Where a shared entry budget is charged, or a
    // coarse cancellation check made, once per slice instead of once per entry.
    std::function<bool(std::int64_t entriesMet)> checkpoint;
    std::int64_t checkpointInterval = 1024;
    // How many threads may walk the tree together: the caller's and helpers of one process-wide
    // pool, which hand each other subfolders; the helpers join once the caller's thread has met a
    // few hundred entries below the root, so a small tree is walked by the caller alone. 1 walks
    // on the caller's thread alone, in the order promised above. With more, the visitor and the
    // error handler are called from several threads (the error handler never twice at once) and
    // in no particular order, each entry with the index of its thread (WalkEntry::worker); the
    // entries reported, the counts, the checkpoints and the cancellation come out exactly as in
    // the serial walk, only not in its order. Sizes of the walks that add up bytes take
    // walkThreads(); 0 stands for walkThreads() asked only when the helpers would join, so a
    // small tree costs no look at the thread's priority.
    int threads = 1;
};

// The most threads one walk uses.
inline constexpr int kMaxWalkThreads = 16;

// The processors this process may run on (its CPU affinity), at most kMaxWalkThreads; 1 on a
// thread lowered below the process's main thread.
int walkThreads();

// One running sum per thread of a parallel walk, each on its own cache line, so the threads
// never contend for one counter.
class PerWorkerSum {
public:
    void add(int worker, std::int64_t value) { m_sums[static_cast<std::size_t>(worker)].value += value; }
    std::int64_t total() const
    {
        std::int64_t sum = 0;
        for (const Slot& slot : m_sums)
            sum += slot.value;
        return sum;
    }

private:
    struct alignas(64) Slot {
        std::int64_t value = 0;
    };
    std::array<Slot, kMaxWalkThreads> m_sums{};
};

// What the visitor wants next.
enum class WalkAction {
    proceed,       // enter the entry if it is a folder the options allow entering
    skipChildren,  // do not enter this folder (prune the subtree)
    stop,          // end the whole walk
};

// One reported entry. Valid only during the visitor's call.
class WalkEntry {
public:
    WalkEntry(const std::string& parentPath, std::string_view name, const FileMetadata& metadata,
              int parentFd, int depth, int worker = 0)
        : m_parentPath(parentPath), m_name(name), m_metadata(metadata), m_parentFd(parentFd), m_depth(depth),
          m_worker(worker)
    {
    }

    // The entry's name in its folder (raw bytes, not necessarily UTF-8).
    std::string_view name() const { return m_name; }
    const FileMetadata& metadata() const { return m_metadata; }
    // The open descriptor of the folder that holds the entry, for openat/unlinkat relative to
    // it. Owned by the walker.
    int parentDescriptor() const { return m_parentFd; }
    // The folder that holds the entry, spelled from the root as the caller gave it.
    const std::string& parentPath() const { return m_parentPath; }
    // 1 for the root's own entries.
    int depth() const { return m_depth; }
    // The entry's full path; built on each call.
    std::filesystem::path path() const;
    // Which thread of a parallel walk reports it, 0 to threads - 1 (0 on the caller's thread),
    // so a visitor can keep one tally per thread instead of sharing one.
    int worker() const { return m_worker; }

private:
    const std::string& m_parentPath;
    std::string_view m_name;
    const FileMetadata& m_metadata;
    int m_parentFd;
    int m_depth;
    int m_worker;
};

struct WalkError {
    std::filesystem::path path;  // the entry or folder that could not be read
    int error = 0;               // errno
};

struct WalkResult {
    std::int64_t entries = 0;   // entries reported to the visitor
    std::int64_t errors = 0;    // entries and folders that could not be read
    int rootError = 0;          // errno when the root could not be opened, else 0
    bool cancelled = false;     // the cancellation token ended the walk
    bool stopped = false;       // the visitor, or a failure without continueOnError, ended it

    bool rootOpened() const { return rootError == 0; }
    bool complete() const { return rootError == 0 && errors == 0 && !cancelled && !stopped; }
};

using WalkVisitor = std::function<WalkAction(const WalkEntry&)>;
using WalkErrorHandler = std::function<void(const WalkError&)>;

// Walks the tree below `root`. A root that cannot be opened as a folder (missing, not a
// folder, a symbolic link, unreadable) gives rootError and one call of the error handler.
WalkResult walkDirectory(const std::filesystem::path& root, const WalkOptions& options,
                         const WalkVisitor& visit, const WalkErrorHandler& onError = {});

// One child of a folder, for shallow listings.
struct DirectoryEntry {
    std::filesystem::path path;
    // Absent when the child vanished or could not be read after it was listed.
    std::optional<FileMetadata> metadata;
};

// The direct children of `folder` in listing order, hidden ones left out when `skipHidden`,
// each spelled on `folder` as given. Nothing when the folder cannot be opened, including when it
// is a symbolic link, unless `followLink` asks for a link to a folder to be followed (as
// WalkOptions::followRootLink); the children are never followed.
std::optional<std::vector<DirectoryEntry>> listDirectory(const std::filesystem::path& folder,
                                                         bool skipHidden = false, bool followLink = false);

} // namespace platform
