#include "platform/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kLargestChunk = std::size_t(1) << 20;

// Closes the descriptor and empties `into`, keeping errno intact for the failure record.
SmallFileFailure fail(int fd, std::string& into, SmallFileError reason, int errorNumber = 0)
{
    ::close(fd);
    into.clear();
    return SmallFileFailure{reason, errorNumber};
}

} // namespace

std::optional<SmallFileFailure> readSmallFileAt(int folder, const char* relative, std::size_t maxBytes,
                                                std::string& into)
{
    into.clear();
    const int fd = ::openat(folder, relative, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SmallFileFailure{SmallFileError::CannotOpen, errno};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(fd, into, SmallFileError::ReadFailed, errno);
    if (!S_ISREG(st.st_mode))
        return fail(fd, into, SmallFileError::NotRegular);
    if (st.st_size > 0 && std::size_t(st.st_size) > maxBytes)
        return fail(fd, into, SmallFileError::TooLarge);

    // Reading up to one byte past the cap tells a file of exactly maxBytes from a longer one.
    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    std::size_t chunk = st.st_size > 0 ? std::size_t(st.st_size) + 1 : 4096;
    for (;;) {
        const std::size_t used = into.size();
        const std::size_t want = std::min(chunk, limit - used);
        into.resize(used + want);
        const ssize_t n = ::read(fd, into.data() + used, want);
        if (n < 0) {
            const int error = errno;
            into.resize(used);
            if (error == EINTR)
                continue;
            return fail(fd, into, SmallFileError::ReadFailed, error);
        }
        into.resize(used + std::size_t(n));
        if (n == 0)
            break;
        if (into.size() > maxBytes)
            return fail(fd, into, SmallFileError::TooLarge);
        chunk = std::min(chunk * 2, kLargestChunk);
    }
    ::close(fd);
    return std::nullopt;
}

SmallFileRead readSmallFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    SmallFileRead result;
    std::string bytes;
    if (const std::optional<SmallFileFailure> failure = readSmallFileAt(AT_FDCWD, path.c_str(), maxBytes, bytes))
        result.failure = *failure;
    else
        result.bytes = std::move(bytes);
    return result;
}

} // namespace platform
