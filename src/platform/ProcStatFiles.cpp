#include "platform/ProcStatFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t largestKeepOpenLimit = 512;

// Kept files of every reader in the process.
std::atomic<std::size_t> g_keptFiles{0};

// Counts one more kept file unless the process's budget is spent.
bool takeKeptFile(std::size_t budget)
{
    std::size_t current = g_keptFiles.load(std::memory_order_relaxed);
    while (current < budget) {
        if (g_keptFiles.compare_exchange_weak(current, current + 1, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void giveBackKeptFiles(std::size_t count)
{
    g_keptFiles.fetch_sub(count, std::memory_order_relaxed);
}

std::optional<std::int32_t> pidFromName(const char* name)
{
    if (*name < '1' || *name > '9')
        return std::nullopt;
    const std::string_view text(name);
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return pid;
}

// Reads the whole file from its start. A stat line fits the buffer, so this is one call.
std::optional<std::string_view> readFromStart(int fd, std::vector<char>& buffer)
{
    std::size_t used = 0;
    for (;;) {
        if (used == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::pread(fd, buffer.data() + used, buffer.size() - used, off_t(used));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;   // ESRCH: the process ended
        if (n == 0)
            break;
        used += std::size_t(n);
        if (used < buffer.size())
            break;   // a short read from procfs or a regular file is the end
    }
    return std::string_view(buffer.data(), used);
}

} // namespace

ProcStatFiles::ProcStatFiles(ProcFs fs, std::size_t keepOpenLimit)
    : m_fs(std::move(fs))
    , m_limit(keepOpenLimit)
    , m_buffer(4096)
{
}

ProcStatFiles::~ProcStatFiles()
{
    closeAll();
}

std::size_t ProcStatFiles::defaultKeepOpenLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return largestKeepOpenLimit;
    return std::min<std::size_t>(largestKeepOpenLimit, std::size_t(limit.rlim_cur / 4));
}

std::size_t ProcStatFiles::keptFilesInProcess()
{
    return g_keptFiles.load(std::memory_order_relaxed);
}

void ProcStatFiles::closeAll()
{
    for (const OpenFile& file : m_open)
        ::close(file.fd);
    giveBackKeptFiles(m_open.size());
    m_open.clear();
    if (m_listing)
        ::closedir(m_listing);   // closes the listing's own descriptor
    m_listing = nullptr;
    if (m_proc >= 0)
        ::close(m_proc);
    m_proc = -1;
}

bool ProcStatFiles::openListing()
{
    if (m_listing) {
        ::rewinddir(m_listing);   // the next pass lists the processes as they are now
        return true;
    }
    m_proc = m_fs.openFolder("proc");
    if (m_proc < 0)
        return false;
    const int listing = ::openat(m_proc, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_listing = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!m_listing) {
        if (listing >= 0)
            ::close(listing);
        ::close(m_proc);
        m_proc = -1;
        return false;
    }
    return true;
}

std::vector<PidStat> ProcStatFiles::read()
{
    std::vector<PidStat> result;
    if (!openListing()) {
        closeAll();
        return result;
    }
    m_pids.clear();
    while (const dirent* entry = ::readdir(m_listing)) {
        if (const auto pid = pidFromName(entry->d_name))
            m_pids.push_back(*pid);
    }
    // /proc lists in pid order already; a copy of it on another file system may not.
    std::sort(m_pids.begin(), m_pids.end());
    m_pids.erase(std::unique(m_pids.begin(), m_pids.end()), m_pids.end());

    // This reader's kept files go back to the shared budget and are drawn again below, so
    // readers share it by what each keeps now.
    giveBackKeptFiles(m_open.size());
    const std::size_t budget = defaultKeepOpenLimit();
    std::vector<OpenFile> kept;
    kept.reserve(std::min(m_pids.size(), m_limit));
    result.reserve(m_pids.size());
    auto open = m_open.begin();
    char relative[32];
    for (const std::int32_t pid : m_pids) {
        // Files of pids that are no longer listed are closed on the way.
        for (; open != m_open.end() && open->pid < pid; ++open)
            ::close(open->fd);
        int fd = -1;
        std::optional<std::string_view> text;
        if (open != m_open.end() && open->pid == pid) {
            fd = open->fd;
            ++open;
            text = readFromStart(fd, m_buffer);
            if (!text) {
                // The process we had open ended; a new one may carry its pid now.
                ::close(fd);
                fd = -1;
            }
        }
        if (fd < 0) {
            std::snprintf(relative, sizeof relative, "%d/stat", pid);
            fd = ::openat(m_proc, relative, O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0)
                continue;
            text = readFromStart(fd, m_buffer);
        }
        std::optional<PidStat> stat = text ? parsePidStat(*text) : std::nullopt;
        if (stat && stat->pid == pid && kept.size() < m_limit && takeKeptFile(budget))
            kept.push_back(OpenFile{pid, fd});
        else
            ::close(fd);
        if (stat && stat->pid == pid)
            result.push_back(std::move(*stat));
    }
    for (; open != m_open.end(); ++open)
        ::close(open->fd);
    m_open = std::move(kept);
    return result;
}

} // namespace platform
