#include "platform/FileHasher.h"

#include "platform/CancellationToken.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool sameModification(const struct stat& st, const std::optional<FileTime>& expected)
{
    if (!expected)
        return true;
    return st.st_mtim.tv_sec == expected->seconds && st.st_mtim.tv_nsec == expected->nanoseconds;
}

bool matches(const struct stat& st, const ExpectedFile& expected)
{
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_dev) == expected.device
        && static_cast<std::uint64_t>(st.st_ino) == expected.inode
        && static_cast<std::int64_t>(st.st_size) == expected.size && sameModification(st, expected.modified);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // a failing close of a file only read loses nothing
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Pages of its own, given back to the system the moment the hasher goes: a buffer from the
// allocator would stay resident in the heap of the thread that used it after that thread ends.
class MappedBuffer {
public:
    MappedBuffer() = default;
    ~MappedBuffer() { release(); }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    // At least `size` bytes, or null when the system has no memory to give.
    unsigned char* reserve(std::size_t size)
    {
        if (m_size < size) {
            release();
            void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pages == MAP_FAILED)
                return nullptr;
            m_data = static_cast<unsigned char*>(pages);
            m_size = size;
        }
        return m_data;
    }

private:
    void release()
    {
        if (m_data)
            ::munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }

    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace

struct FileHasher::Context {
    explicit Context(std::size_t size) : readSize(size) {}

    std::size_t readSize;
    sha256_ctx digest{};
    // One buffer for reads and comparisons alike, kept from call to call (a fresh block per
    // call would be mapped and unmapped each time, at a cost to every thread of the process),
    // made on first use and never cleared, so the part no read reaches (all but the first
    // bytes, while only files' first bytes are read) is never touched.
    MappedBuffer buffer;
};

FileHasher::FileHasher(std::size_t readSize)
    : m_context(std::make_unique<Context>(std::max<std::size_t>(readSize, 4096)))
{
}

FileHasher::~FileHasher() = default;

HashResult FileHasher::hash(const char* path, const ExpectedFile& expected, std::int64_t limit,
                            const CancellationToken& cancel, const ChunkRead& onChunk)
{
    HashResult result;
    if (!path || !*path)
        return result;

    // O_NONBLOCK: opening a FIFO or a device that took the file's place must not wait for a
    // writer or for hardware; the fstat below then turns it away unread.
    const Descriptor file(::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        result.status = errno == ENOENT ? HashStatus::changed : HashStatus::unreadable;
        return result;
    }
    struct stat before;
    if (::fstat(file.get(), &before) != 0)
        return result;
    if (!matches(before, expected)) {
        result.status = HashStatus::changed;
        return result;
    }

    const bool wholeFile = limit >= expected.size;
    const std::int64_t wanted = wholeFile ? expected.size : std::max<std::int64_t>(limit, 0);
    // Sequential for whole files (a larger read-ahead window); for a prefix, no read-ahead past
    // what is asked, since most files stop there. Hints only: a failure changes nothing.
    ::posix_fadvise(file.get(), 0, wholeFile ? 0 : wanted, wholeFile ? POSIX_FADV_SEQUENTIAL : POSIX_FADV_RANDOM);

    sha256_init(&m_context->digest);

    unsigned char* const buffer = m_context->buffer.reserve(m_context->readSize);
    if (!buffer)
        return result;
    const auto readSize = static_cast<std::int64_t>(m_context->readSize);
    std::int64_t done = 0;
    while (done < wanted) {
        if (cancel.isCancelled()) {
            result.status = HashStatus::cancelled;
            return result;
        }
        const ssize_t got = ::read(file.get(), buffer, static_cast<std::size_t>(std::min(readSize, wanted - done)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return result;
        }
        if (got == 0) {
            result.status = HashStatus::changed;  // ended early: truncated while it was read
            return result;
        }
        sha256_update(&m_context->digest, static_cast<std::size_t>(got), buffer);
        done += got;
        if (onChunk)
            onChunk(got);
    }
    // A file that grew, shrank or was written to while it was read shows it here.
    struct stat after;
    if (::fstat(file.get(), &after) != 0)
        return result;
    if (!matches(after, expected)) {
        result.status = HashStatus::changed;
        return result;
    }
    sha256_digest(&m_context->digest, result.digest.size(), result.digest.data());
    result.status = HashStatus::hashed;
    return result;
}

namespace {

// Reads exactly `wanted` bytes; a file that ends first has changed since it was measured.
HashStatus readFully(int fd, unsigned char* into, std::int64_t wanted)
{
    std::int64_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(fd, into + done, static_cast<std::size_t>(wanted - done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return HashStatus::unreadable;
        }
        if (got == 0)
            return HashStatus::changed;
        done += got;
    }
    return HashStatus::hashed;
}

} // namespace

std::vector<HashResult> FileHasher::hashSideBySide(const std::vector<const char*>& paths,
                                                   const std::vector<ExpectedFile>& expected,
                                                   const CancellationToken& cancel, const ChunkRead& onChunk)
{
    const std::size_t count = paths.size();
    std::vector<HashResult> results(count);
    if (count == 0 || expected.size() != count)
        return results;
    const std::int64_t size = expected.front().size;

    struct Descriptors {
        std::vector<int> fds;
        ~Descriptors()
        {
            for (int fd : fds)
                if (fd >= 0)
                    ::close(fd);
        }
    } open{std::vector<int>(count, -1)};
    // A file leaving the comparison counts what it will not read as done, so the bytes reported
    // add up to what the caller expected to read.
    const auto leave = [&](std::size_t i, HashStatus status, std::int64_t consumed) {
        results[i].status = status;
        if (open.fds[i] >= 0) {
            ::close(open.fds[i]);
            open.fds[i] = -1;
        }
        if (onChunk && size > consumed)
            onChunk(size - consumed);
    };

    std::vector<std::size_t> alive;
    for (std::size_t i = 0; i < count; ++i) {
        if (!paths[i] || !*paths[i] || expected[i].size != size) {
            leave(i, HashStatus::unreadable, 0);
            continue;
        }
        open.fds[i] = ::open(paths[i], O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (open.fds[i] < 0) {
            leave(i, errno == ENOENT ? HashStatus::changed : HashStatus::unreadable, 0);
            continue;
        }
        struct stat before;
        if (::fstat(open.fds[i], &before) != 0) {
            leave(i, HashStatus::unreadable, 0);
            continue;
        }
        if (!matches(before, expected[i])) {
            leave(i, HashStatus::changed, 0);
            continue;
        }
        ::posix_fadvise(open.fds[i], 0, 0, POSIX_FADV_SEQUENTIAL);
        alive.push_back(i);
    }

    // Files whose bytes were equal so far, with the digest of those bytes.
    struct Run {
        std::vector<std::size_t> members;
        sha256_ctx digest;
    };
    std::vector<Run> runs;
    if (alive.size() == 1) {
        leave(alive.front(), HashStatus::unmatched, 0);
    } else if (alive.size() > 1) {
        Run run{alive, {}};
        sha256_init(&run.digest);
        runs.push_back(std::move(run));
    }

    const std::size_t chunk = std::max<std::size_t>(4096, compareBytes / std::max<std::size_t>(alive.size(), 1));
    std::vector<std::size_t> slot(count, 0);
    for (std::size_t k = 0; k < alive.size(); ++k)
        slot[alive[k]] = k;
    unsigned char* const buffer = m_context->buffer.reserve(std::max(alive.size() * chunk, m_context->readSize));
    if (!buffer) {
        for (std::size_t i : alive)
            leave(i, HashStatus::unreadable, 0);
        return results;
    }
    const auto bytesOf = [&](std::size_t i) { return buffer + slot[i] * chunk; };

    std::int64_t offset = 0;
    while (!runs.empty() && offset < size) {
        if (cancel.isCancelled()) {
            for (const Run& run : runs)
                for (std::size_t i : run.members)
                    results[i].status = HashStatus::cancelled;
            return results;
        }
        const std::int64_t wanted = std::min<std::int64_t>(static_cast<std::int64_t>(chunk), size - offset);
        std::vector<Run> next;
        for (Run& run : runs) {
            std::vector<std::size_t> read;
            for (std::size_t i : run.members) {
                const HashStatus status = readFully(open.fds[i], bytesOf(i), wanted);
                if (status != HashStatus::hashed) {
                    leave(i, status, offset);
                    continue;
                }
                if (onChunk)
                    onChunk(wanted);
                read.push_back(i);
            }
            // Split the run by this chunk: each part continues from a copy of the digest so far.
            while (!read.empty()) {
                const unsigned char* first = bytesOf(read.front());
                std::vector<std::size_t> same;
                std::vector<std::size_t> rest;
                for (std::size_t i : read)
                    (std::memcmp(bytesOf(i), first, static_cast<std::size_t>(wanted)) == 0 ? same : rest).push_back(i);
                read = std::move(rest);
                if (same.size() == 1) {
                    leave(same.front(), HashStatus::unmatched, offset + wanted);
                    continue;
                }
                sha256_ctx digest = run.digest;  // a plain value: each part goes on from its own copy
                sha256_update(&digest, static_cast<std::size_t>(wanted), first);
                next.push_back(Run{std::move(same), digest});
            }
        }
        runs = std::move(next);
        offset += wanted;
    }

    // A file that grew, shrank or was written to while it was read shows it here.
    for (Run& run : runs) {
        std::vector<std::size_t> intact;
        for (std::size_t i : run.members) {
            struct stat after;
            if (::fstat(open.fds[i], &after) != 0)
                results[i].status = HashStatus::unreadable;
            else if (!matches(after, expected[i]))
                results[i].status = HashStatus::changed;
            else
                intact.push_back(i);
        }
        if (intact.empty())
            continue;
        Sha256Digest digest{};
        sha256_digest(&run.digest, digest.size(), digest.data());
        for (std::size_t i : intact) {
            results[i].status = HashStatus::hashed;
            results[i].digest = digest;
        }
    }
    return results;
}

} // namespace platform
