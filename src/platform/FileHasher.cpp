#include "platform/FileHasher.h"

#include "platform/CancellationToken.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Fetched once: an implicit fetch on every EVP_DigestInit costs a provider lookup per file.
const EVP_MD* sha256()
{
    static const EVP_MD* const md = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return fetched ? fetched : EVP_sha256();
    }();
    return md;
}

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

} // namespace

struct FileHasher::Context {
    std::size_t readSize;
    std::unique_ptr<unsigned char[]> buffer;
    EVP_MD_CTX* digest;
};

FileHasher::FileHasher(std::size_t readSize)
    : m_context(std::make_unique<Context>(Context{std::max<std::size_t>(readSize, 4096),
                                                  nullptr, EVP_MD_CTX_new()}))
{
    m_context->buffer = std::make_unique<unsigned char[]>(m_context->readSize);
}

FileHasher::~FileHasher()
{
    EVP_MD_CTX_free(m_context->digest);
}

HashResult FileHasher::hash(const char* path, const ExpectedFile& expected, std::int64_t limit,
                            const CancellationToken& cancel, const ChunkRead& onChunk)
{
    HashResult result;
    if (!m_context->digest || !path || !*path)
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

    if (EVP_DigestInit_ex2(m_context->digest, sha256(), nullptr) != 1)
        return result;

    unsigned char* const buffer = m_context->buffer.get();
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
        if (EVP_DigestUpdate(m_context->digest, buffer, static_cast<std::size_t>(got)) != 1)
            return result;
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
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->digest, result.digest.data(), &length) != 1 || length != result.digest.size())
        return result;
    result.status = HashStatus::hashed;
    return result;
}

} // namespace platform
