#include "platform/DirectoryWalker.h"

#include "platform/CancellationToken.h"
#include "platform/MountBoundary.h"
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kOpenFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Folders one worker holds open on the way down, however many descriptors are left.
constexpr std::size_t kOpenLevels = 64;

// The most descriptors all walks together hold, whatever the limit.
constexpr int kMostWalkDescriptors = 4096;

// Descriptors the walks of this process hold, against one budget taken from the process's
// descriptor limit: half of it, so pipes, sockets and files opened elsewhere meanwhile keep the
// other half. A deep tree, or many helpers, would otherwise run the process out of them, and
// every folder the walk could not open would be a folder not measured. Each worker may always
// hold its current folder and open one below it, since it could not go on otherwise; beyond
// that a folder is opened within the budget, and when none is left the worker first reads its
// uppermost open folder's remaining names ahead and closes it. Descriptors held for an instant
// (a duplicate that replaces another, a folder opened again on the way up) are not counted.
class DescriptorBudget {
public:
    static DescriptorBudget& shared()
    {
        static DescriptorBudget budget;
        return budget;
    }

    // Read again as each walk starts, so a limit the process changes holds from its next walk on.
    void refresh() { m_capacity.store(capacityFromLimit(), std::memory_order_relaxed); }

    // One more, if the walks hold fewer than the budget.
    bool tryTake()
    {
        int held = m_held.load(std::memory_order_relaxed);
        while (held < m_capacity.load(std::memory_order_relaxed))
            if (m_held.compare_exchange_weak(held, held + 1, std::memory_order_relaxed))
                return true;
        return false;
    }
    // One more whatever the count: a worker's minimum.
    void take() { m_held.fetch_add(1, std::memory_order_relaxed); }
    void give() { m_held.fetch_sub(1, std::memory_order_relaxed); }
    // Nothing held: in a forked child, whose walks are the parent's.
    void reset() { m_held.store(0, std::memory_order_relaxed); }

private:
    static int capacityFromLimit()
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return kMostWalkDescriptors;
        return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur / 2, 1, kMostWalkDescriptors));
    }

    std::atomic<int> m_held{0};
    std::atomic<int> m_capacity{kMostWalkDescriptors};
};

bool isDescriptorShortage(int error)
{
    return error == EMFILE || error == ENFILE;
}

// Entries a worker walks before it looks again for work to give away, after finding none.
constexpr int kSplitPause = 64;

// Entries the caller's worker walks alone before it wakes helpers: a tree smaller than this (a
// Trash entry, a cache folder of a few files) costs less to walk than to hand out.
constexpr std::int64_t kEntriesBeforeHelpers = 256;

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
    std::vector<unsigned char> restTypes;  // their d_type, as the listing gave it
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

// The frame's next name; null at its end, with `error` set when the listing failed. `type`
// receives its d_type (DT_UNKNOWN where the file system does not say).
const char* nextName(Frame& frame, int& error, unsigned char* type = nullptr)
{
    error = 0;
    if (frame.stream) {
        errno = 0;
        const dirent* raw = ::readdir(frame.stream);
        if (!raw) {
            error = errno;
            return nullptr;
        }
        if (type)
            *type = raw->d_type;
        return raw->d_name;
    }
    if (frame.next < frame.rest.size()) {
        if (type)
            *type = frame.next < frame.restTypes.size() ? frame.restTypes[frame.next] : static_cast<unsigned char>(DT_UNKNOWN);
        return frame.rest[frame.next++].c_str();
    }
    return nullptr;
}

// Reads the rest of the frame's names and closes it. Returns 0 or the errno of a failed read;
// the names read until then stay.
int readAheadAndClose(Frame& frame)
{
    if (frame.fd >= 0)
        DescriptorBudget::shared().give();
    if (!frame.stream) {
        // Opened again on the way up: its names were read ahead already.
        ::close(frame.fd);
        frame.fd = -1;
        return 0;
    }
    int error = 0;
    unsigned char type = DT_UNKNOWN;
    while (const char* name = nextName(frame, error, &type))
        if (!isDotOrDotDot(name)) {
            frame.rest.emplace_back(name);
            frame.restTypes.push_back(type);
        }
    ::closedir(frame.stream);  // closes frame.fd as well
    frame.stream = nullptr;
    frame.fd = -1;
    return error;
}

void closeFrame(Frame& frame)
{
    if (frame.fd >= 0)
        DescriptorBudget::shared().give();
    if (frame.stream)
        ::closedir(frame.stream);
    else if (frame.fd >= 0)
        ::close(frame.fd);
    frame.stream = nullptr;
    frame.fd = -1;
}

// Splits off for another worker half of the folders `frame` has not listed yet,
// as a frame of its own on a descriptor of its own; its files stay, since handing over a file
// costs more than reading it. A frame still reading its stream reads the rest of its names
// ahead first and goes on from them. Nothing when no folder is left or no descriptor can be
// had; `error` holds a read error met on the way.
std::optional<Frame> splitFrame(Frame& frame, int& error)
{
    error = 0;
    if (frame.fd < 0)
        return std::nullopt;
    if (frame.stream) {
        const int own = ::fcntl(frame.fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            return std::nullopt;
        std::vector<std::string> names;
        std::vector<unsigned char> types;
        unsigned char type = DT_UNKNOWN;
        while (const char* name = nextName(frame, error, &type))
            if (!isDotOrDotDot(name)) {
                names.emplace_back(name);
                types.push_back(type);
            }
        ::closedir(frame.stream);
        frame.stream = nullptr;
        frame.fd = own;
        frame.rest = std::move(names);
        frame.restTypes = std::move(types);
        frame.next = 0;
    }
    frame.restTypes.resize(frame.rest.size(), DT_UNKNOWN);
    std::vector<std::size_t> folders;
    for (std::size_t i = frame.next; i < frame.rest.size(); ++i)
        if (frame.restTypes[i] == DT_DIR || frame.restTypes[i] == DT_UNKNOWN)
            folders.push_back(i);
    // The giver keeps at least one folder, so every split leaves work on both sides and a lone
    // folder is never passed back and forth.
    if (folders.size() < 2 || !DescriptorBudget::shared().tryTake())
        return std::nullopt;
    const int fd = ::fcntl(frame.fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        DescriptorBudget::shared().give();
        return std::nullopt;
    }
    const std::size_t given = folders.size() / 2;
    Frame split;
    split.fd = fd;
    std::vector<bool> gone(frame.rest.size(), false);
    for (std::size_t k = folders.size() - given; k < folders.size(); ++k) {
        split.rest.push_back(std::move(frame.rest[folders[k]]));
        split.restTypes.push_back(frame.restTypes[folders[k]]);
        gone[folders[k]] = true;
    }
    std::size_t kept = frame.next;
    for (std::size_t i = frame.next; i < frame.rest.size(); ++i)
        if (!gone[i]) {
            if (kept != i) {
                frame.rest[kept] = std::move(frame.rest[i]);
                frame.restTypes[kept] = frame.restTypes[i];
            }
            ++kept;
        }
    frame.rest.resize(kept);
    frame.restTypes.resize(kept);
    split.depth = frame.depth;
    split.identity = frame.identity;
    return split;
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
    DescriptorBudget::shared().take();  // the child's goes back as it closes
    return 0;
}

// A folder opened by one worker for another to walk, with its own spelling.
struct Task {
    Frame frame;
    std::string path;
};

// What the walk loop shares with the rest of the walk. The serial one is the whole walk; the
// parallel ones are the workers of one walk and share its totals and decisions.
class SerialCoordinator {
public:
    SerialCoordinator(WalkResult& result, const WalkOptions& options, const WalkErrorHandler& onError)
        : m_result(result), m_options(options), m_onError(onError)
    {
    }

    int worker() const { return 0; }
    bool ended() const { return false; }
    // Counts the entry met; false when the walk ends before it.
    bool admit()
    {
        ++m_met;
        if (m_options.checkpoint && m_options.checkpointInterval > 0 && m_met % m_options.checkpointInterval == 0
            && !m_options.checkpoint(m_met)) {
            m_result.stopped = true;
            return false;
        }
        return true;
    }
    void reported() { ++m_result.entries; }
    // False when the failure ends the walk.
    bool fail(std::filesystem::path path, int error)
    {
        ++m_result.errors;
        if (m_onError)
            m_onError(WalkError{std::move(path), error});
        if (!m_options.continueOnError) {
            m_result.stopped = true;
            return false;
        }
        return true;
    }
    void stop() { m_result.stopped = true; }
    void cancel() { m_result.cancelled = true; }
    void descending() {}
    bool wantsWork() const { return false; }
    void give(Task&&) {}

private:
    WalkResult& m_result;
    const WalkOptions& m_options;
    const WalkErrorHandler& m_onError;
    std::int64_t m_met = 0;
};

// Walks the frames of `stack` (its bottom frame the start) to the end, or until the walk ends.
// Folders below are entered on the same stack, or handed to the coordinator for another worker.
template <class Coordinator>
void runFrames(std::vector<Frame>& stack, std::string& folderPath, const WalkOptions& options, const WalkVisitor& visit,
               Coordinator& co)
{
    std::size_t firstOpen = 0;  // frames below this index are closed
    int splitPause = 0;
    while (!stack.empty()) {
        if (co.ended())
            break;
        if (splitPause > 0) {
            --splitPause;
        } else if (co.wantsWork()) {
            // Another worker waits: give it half of the folders the shallowest folder still
            // holds. Done between entries: reading a folder's names ahead invalidates a name in
            // hand. When there is nothing to give, look again only some entries later.
            splitPause = kSplitPause;
            for (std::size_t i = firstOpen; i < stack.size(); ++i) {
                int splitError = 0;
                std::optional<Frame> split = splitFrame(stack[i], splitError);
                const std::string splitPath = folderPath.substr(0, stack[i].pathLength);
                if (splitError != 0)
                    co.fail(std::filesystem::path(splitPath), splitError);
                if (split) {
                    split->pathLength = splitPath.size();
                    co.give(Task{std::move(*split), splitPath});
                    splitPause = 0;
                    break;
                }
            }
        }
        Frame& frame = stack.back();
        folderPath.resize(frame.pathLength);

        int error = 0;
        const char* name = nextName(frame, error);
        if (!name) {
            if (error != 0 && !co.fail(std::filesystem::path(folderPath), error))
                break;
            Frame done = std::move(stack.back());
            stack.pop_back();
            if (!stack.empty() && stack.back().fd < 0) {
                if (const int reopenError = reopenThroughChild(done, stack.back()); reopenError != 0) {
                    // The folders above cannot be found again safely: what they had left to
                    // list is lost, and the walk ends short.
                    for (const Frame& lost : stack)
                        co.fail(std::filesystem::path(folderPath.substr(0, lost.pathLength)), reopenError);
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
            co.cancel();
            break;
        }
        if (!co.admit())
            break;

        const int folderFd = frame.fd;
        const std::optional<FileMetadata> metadata = readMetadataAt(folderFd, name, &error);
        if (!metadata) {
            if (!co.fail(joined(folderPath, name), error))
                break;
            continue;
        }

        co.reported();
        const WalkEntry entry(folderPath, name, *metadata, folderFd, frame.depth, co.worker());
        const WalkAction action = visit ? visit(entry) : WalkAction::proceed;
        bool enter = false;
        bool stop = false;
        switch (action) {
        case WalkAction::proceed:
            enter = true;
            break;
        case WalkAction::skipChildren:
            break;
        case WalkAction::stop:
            stop = true;
            break;
        }
        if (stop) {
            co.stop();
            break;
        }
        if (!enter || !metadata->isDirectory())
            continue;
        if (options.skipPackageContents && metadata->isPackage)
            continue;
        if (options.sameDevice && metadata->device != frame.identity.device)
            continue;

        // A descriptor for the folder below: within the budget, else freed from the top of this
        // worker's open folders; a worker with one folder open may always open a second.
        const auto closeUppermost = [&] {
            if (stack.size() - firstOpen < 2)
                return false;
            Frame& upper = stack[firstOpen];
            if (const int readError = readAheadAndClose(upper); readError != 0)
                co.fail(std::filesystem::path(folderPath.substr(0, upper.pathLength)), readError);
            ++firstOpen;
            return true;
        };
        if (!DescriptorBudget::shared().tryTake()) {
            closeUppermost();
            DescriptorBudget::shared().take();
        }
        FolderIdentity childIdentity;
        int childFd = openExpectedFolder(folderFd, name, *metadata, childIdentity, error);
        // Short of descriptors after all (the rest of the process holds more than its half):
        // an upper folder can still make room; otherwise this folder fails and the walk is partial.
        while (childFd < 0 && isDescriptorShortage(error) && closeUppermost())
            childFd = openExpectedFolder(folderFd, name, *metadata, childIdentity, error);
        if (childFd >= 0 && options.sameDevice && startsAnotherMount(childIdentity, frame.identity)) {
            // A mount point that keeps the device number: a bind mount of this file system.
            ::close(childFd);
            DescriptorBudget::shared().give();
            continue;
        }
        DIR* childStream = childFd >= 0 ? ::fdopendir(childFd) : nullptr;
        if (!childStream) {
            if (childFd >= 0) {
                error = errno;
                ::close(childFd);
            }
            DescriptorBudget::shared().give();
            if (!co.fail(joined(folderPath, name), error))
                break;
            continue;
        }
        const int childDepth = frame.depth + 1;
        co.descending();
        appendComponent(folderPath, name);
        stack.push_back(openedFrame(childStream, folderPath.size(), childDepth, childIdentity));  // `frame` dangles now
        if (stack.size() - firstOpen > kOpenLevels) {
            Frame& upper = stack[firstOpen];
            if (const int readError = readAheadAndClose(upper); readError != 0)
                co.fail(std::filesystem::path(folderPath.substr(0, upper.pathLength)), readError);
            ++firstOpen;
        }
    }
    for (Frame& frame : stack)
        closeFrame(frame);
    stack.clear();
}

// The threads this process may run on.
int availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The process's helpers for parallel walks: at most one fewer than the processors the process
// may use, started on first need and kept. A walk asks for helpers only when some are idle or
// may still be started, so no request ever waits behind another walk.
class WalkPool {
public:
    static WalkPool& shared()
    {
        // A forked child has none of the helpers, and the pool's lock and waiters are copies of
        // the parent's: it starts over with a pool of its own, and with no walks running.
        static std::once_flag registered;
        std::call_once(registered, [] {
            ::pthread_atfork(nullptr, nullptr, [] {
                s_pool.store(nullptr);
                DescriptorBudget::shared().reset();
            });
        });
        WalkPool* pool = s_pool.load();
        if (!pool) {
            // Never destroyed: helpers may still be finishing when the process exits.
            auto* made = new WalkPool(std::min(kMaxWalkThreads, availableProcessors()) - 1);
            if (s_pool.compare_exchange_strong(pool, made))
                pool = made;
            else
                delete made;
        }
        return *pool;
    }

    // Runs `job` on up to `wanted` helpers that are free now or can be started; returns how many.
    int offer(const std::function<void()>& job, int wanted)
    {
        std::lock_guard lock(m_mutex);
        const int free = m_idle - static_cast<int>(m_jobs.size()) + (m_limit - m_started);
        const int granted = std::max(0, std::min(wanted, free));
        for (int i = 0; i < granted; ++i) {
            m_jobs.push_back(job);
            if (m_idle - static_cast<int>(m_jobs.size()) < 0) {
                ++m_started;
                std::thread([this] { serve(); }).detach();
            }
        }
        m_changed.notify_all();
        return granted;
    }

private:
    explicit WalkPool(int limit) : m_limit(std::max(0, limit)) {}

    static inline std::atomic<WalkPool*> s_pool{nullptr};

    void serve()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            ++m_idle;
            m_changed.wait(lock, [&] { return !m_jobs.empty(); });
            --m_idle;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    int m_limit;
    int m_started = 0;
    int m_idle = 0;
};

// One walk spread over several threads. Every worker walks its own stack of folders exactly as
// the serial walk does. While another worker waits for work, a busy one gives it half of the
// names its shallowest folder has not listed yet (the biggest share of work it knows of) and
// goes on with the rest. Totals are kept per worker and added at the end.
class ParallelWalk : public std::enable_shared_from_this<ParallelWalk> {
public:
    ParallelWalk(const WalkOptions& options, const WalkVisitor& visit, const WalkErrorHandler& onError)
        : m_options(options), m_visit(visit), m_onError(onError),
          m_checkpointed(options.checkpoint && options.checkpointInterval > 0),
          m_gate(m_checkpointed ? options.checkpointInterval - 1 : 0)
    {
    }

    // Walks from `root` on the calling thread with the helpers it recruits; returns once every
    // worker has left.
    void run(Task root, WalkResult& result)
    {
        {
            std::lock_guard lock(m_mutex);
            m_active = 1;
        }
        work(0, std::move(root));
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_helpers == 0; });
            m_finished = true;
            for (Task& task : m_queue)
                closeFrame(task.frame);
            m_queue.clear();
        }
        result.entries = m_entries.load();
        result.errors = m_errors.load();
        result.cancelled = m_cancelled.load();
        result.stopped = m_stopped.load();
    }

    class Worker {
    public:
        Worker(ParallelWalk& walk, int index) : m_walk(walk), m_index(index) {}
        ~Worker() { m_walk.m_entries.fetch_add(m_entries, std::memory_order_relaxed); }

        int worker() const { return m_index; }
        bool ended() const { return m_walk.m_ended.load(std::memory_order_relaxed); }
        bool admit() { return m_walk.admit(); }
        // Helpers are woken once the caller's worker has met enough entries and is below the
        // root, where there is work to share: at the first folder it enters after that many, or
        // at that many inside a folder it entered before.
        void reported()
        {
            if (++m_entries == kEntriesBeforeHelpers && m_index == 0 && m_descended)
                m_walk.recruit();
        }
        bool fail(std::filesystem::path path, int error) { return m_walk.fail(std::move(path), error); }
        void stop() { m_walk.end(m_walk.m_stopped); }
        void cancel() { m_walk.end(m_walk.m_cancelled); }
        void descending()
        {
            m_descended = true;
            if (m_index == 0 && m_entries >= kEntriesBeforeHelpers)
                m_walk.recruit();
        }
        bool wantsWork() const
        {
            return m_walk.m_hungryCount.load(std::memory_order_relaxed) > m_walk.m_queued.load(std::memory_order_relaxed);
        }
        void give(Task&& task) { m_walk.give(std::move(task)); }

    private:
        ParallelWalk& m_walk;
        int m_index;
        std::int64_t m_entries = 0;
        bool m_descended = false;
    };

private:
    void work(int index, std::optional<Task> task)
    {
        Worker co(*this, index);
        std::vector<Frame> stack;
        std::string folderPath;
        while (true) {
            if (task) {
                folderPath = std::move(task->path);
                stack.push_back(std::move(task->frame));
                task.reset();
                runFrames(stack, folderPath, m_options, m_visit, co);
            }
            std::unique_lock lock(m_mutex);
            --m_active;
            ++m_hungry;
            m_hungryCount.store(m_hungry, std::memory_order_relaxed);
            if (m_active == 0 && m_queue.empty())
                m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_active == 0 || m_ended.load(); });
            --m_hungry;
            m_hungryCount.store(m_hungry, std::memory_order_relaxed);
            if (m_queue.empty() || m_ended.load()) {
                // Nothing left anywhere, or the walk ended: the others see the same and leave.
                m_changed.notify_all();
                return;
            }
            task = std::move(m_queue.front());
            m_queue.pop_front();
            m_queued.store(static_cast<int>(m_queue.size()), std::memory_order_relaxed);
            ++m_active;
        }
    }

    void helperJoins(int index)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_finished || m_ended.load() || (m_active == 0 && m_queue.empty()))
                return;
            ++m_helpers;
            ++m_active;  // counted as busy until it finds nothing to take
        }
        work(index, std::nullopt);
        std::lock_guard lock(m_mutex);
        --m_helpers;
        m_changed.notify_all();
    }

    void recruit()
    {
        if (m_recruited)
            return;
        m_recruited = true;
        const int threads = m_options.threads == 0 ? walkThreads() : m_options.threads;
        const int wanted = std::min(threads, kMaxWalkThreads) - 1;
        std::weak_ptr<ParallelWalk> self = weak_from_this();
        for (int i = 1; i <= wanted; ++i)
            if (WalkPool::shared().offer(
                    [self, i] {
                        if (const std::shared_ptr<ParallelWalk> walk = self.lock())
                            walk->helperJoins(i);
                    },
                    1) == 0)
                break;
    }

    void give(Task&& task)
    {
        std::lock_guard lock(m_mutex);
        if (m_ended.load()) {
            closeFrame(task.frame);
            return;
        }
        m_queue.push_back(std::move(task));
        m_queued.store(static_cast<int>(m_queue.size()), std::memory_order_relaxed);
        m_changed.notify_one();
    }

    // The entry count and the checkpoint, exact across workers: the entry numbered n is
    // reported only once every checkpoint at or below n has agreed, so a refusal at n leaves
    // out that entry and every later one, as in the serial walk.
    bool admit()
    {
        if (!m_checkpointed)
            return true;
        const std::int64_t n = m_met.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::int64_t interval = m_options.checkpointInterval;
        if (n <= m_gate.load(std::memory_order_acquire))
            return true;
        std::unique_lock lock(m_gateMutex);
        while (true) {
            // The gate only rises, and stays where it was when the walk ends: an entry below it
            // was agreed to and is reported even if the walk ends meanwhile.
            const std::int64_t gate = m_gate.load(std::memory_order_acquire);
            if (n <= gate)
                return true;
            if (m_gateClosed)
                return false;
            if (n == gate + 1 && n % interval == 0) {
                lock.unlock();
                const bool agreed = m_options.checkpoint(n);
                lock.lock();
                if (!agreed) {
                    lock.unlock();
                    end(m_stopped);
                    return false;
                }
                m_gate.store(n + interval - 1, std::memory_order_release);
                m_gateChanged.notify_all();
                return true;
            }
            m_gateChanged.wait(lock);
        }
    }

    bool fail(std::filesystem::path path, int error)
    {
        m_errors.fetch_add(1, std::memory_order_relaxed);
        if (m_onError) {
            std::lock_guard lock(m_errorMutex);
            m_onError(WalkError{std::move(path), error});
        }
        if (!m_options.continueOnError) {
            end(m_stopped);
            return false;
        }
        return true;
    }

    void end(std::atomic<bool>& why)
    {
        why.store(true);
        m_ended.store(true);
        if (m_checkpointed) {
            std::lock_guard lock(m_gateMutex);
            m_gateClosed = true;
            m_gateChanged.notify_all();
        }
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

    const WalkOptions& m_options;
    const WalkVisitor& m_visit;
    const WalkErrorHandler& m_onError;
    const bool m_checkpointed;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_queue;
    int m_active = 0;
    int m_hungry = 0;
    int m_helpers = 0;
    bool m_finished = false;
    bool m_recruited = false;  // touched by the caller's worker only
    std::atomic<int> m_hungryCount{0};
    std::atomic<int> m_queued{0};
    std::mutex m_errorMutex;

    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_stopped{false};
    std::atomic<std::int64_t> m_entries{0};
    std::atomic<std::int64_t> m_errors{0};
    std::atomic<std::int64_t> m_met{0};
    std::atomic<std::int64_t> m_gate;
    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    bool m_gateClosed = false;  // under m_gateMutex
};

} // namespace

int walkThreads()
{
    static const int threads = std::min(kMaxWalkThreads, availableProcessors());
    // A lowered thread walks alone: helpers it started would be born at its priority and keep it
    // for every later walk of the process.
    return currentThreadRunsLow() ? 1 : threads;
}

std::filesystem::path WalkEntry::path() const
{
    return joined(m_parentPath, m_name);
}

WalkResult walkDirectory(const std::filesystem::path& root, const WalkOptions& options,
                         const WalkVisitor& visit, const WalkErrorHandler& onError)
{
    WalkResult result;
    const auto rootFailed = [&](int error) {
        result.rootError = error;
        ++result.errors;
        if (onError)
            onError(WalkError{root, error});
        return result;
    };

    const std::optional<std::string> text = rootText(root);
    if (!text)
        return rootFailed(ENOENT);
    DescriptorBudget::shared().refresh();
    const int rootFd = ::open(text->c_str(), options.followRootLink ? kOpenFolderFlags & ~O_NOFOLLOW : kOpenFolderFlags);
    const int openError = errno;
    if (rootFd < 0)
        return rootFailed(openError);
    DescriptorBudget::shared().take();  // given back when the root's frame closes
    int rootError = 0;
    const std::optional<FolderIdentity> rootIdentity = identifyFolder(rootFd, &rootError);
    DIR* rootStream = rootIdentity ? ::fdopendir(rootFd) : nullptr;
    if (!rootStream) {
        const int error = rootIdentity ? errno : rootError;
        ::close(rootFd);
        DescriptorBudget::shared().give();
        return rootFailed(error);
    }

    // One path buffer per worker: a folder's spelling is appended on the way down and cut off
    // on the way up, so no entry costs a path allocation unless the visitor asks.
    Task start{openedFrame(rootStream, text->size(), 1, *rootIdentity), *text};
    if (options.threads > 1 || options.threads == 0) {
        const auto walk = std::make_shared<ParallelWalk>(options, visit, onError);
        walk->run(std::move(start), result);
        return result;
    }
    SerialCoordinator co(result, options, onError);
    std::vector<Frame> stack;
    stack.push_back(std::move(start.frame));
    runFrames(stack, start.path, options, visit, co);
    return result;
}

std::optional<std::vector<DirectoryEntry>> listDirectory(const std::filesystem::path& folder, bool skipHidden,
                                                         bool followLink)
{
    const std::optional<std::string> text = rootText(folder);
    if (!text)
        return std::nullopt;
    const int fd = ::open(text->c_str(), followLink ? kOpenFolderFlags & ~O_NOFOLLOW : kOpenFolderFlags);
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
