/*
 * Reads files under a byte cap, either whole or line by line. Both ways open through
 * openRegularAt(), which turns away anything but a regular file and anything whose stated size is
 * over the cap. The stated size is not relied on after that: the readers count the bytes that
 * really arrive. Failures come back as a reason with an errno value, and the descriptor is closed
 * before returning.
 */
#include "platform/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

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

// Opens `relative` under `folder` for reading when it is a regular file whose size is within
// `maxBytes`, leaving its descriptor and size; closes it again on any failure.
std::optional<SmallFileFailure> openRegularAt(int folder, const char* relative, std::size_t maxBytes, int& fd,
                                              std::size_t& size)
{
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before its type could be checked.
    fd = ::openat(folder, relative, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SmallFileFailure{SmallFileError::CannotOpen, errno};
    // Asking the open descriptor, not the path, ensures that the file checked is the file read.
    struct stat st {};
    std::optional<SmallFileFailure> failure;
    if (::fstat(fd, &st) != 0)
        failure = SmallFileFailure{SmallFileError::ReadFailed, errno};
    else if (!S_ISREG(st.st_mode))
        failure = SmallFileFailure{SmallFileError::NotRegular, 0};
    else if (st.st_size > 0 && std::size_t(st.st_size) > maxBytes)
        failure = SmallFileFailure{SmallFileError::TooLarge, 0};
    if (failure) {
        ::close(fd);
        fd = -1;
        return failure;
    }
    // Files in /proc may state a size of 0 and still have content, so 0 is no proof of an empty
    // file.
    size = st.st_size > 0 ? std::size_t(st.st_size) : 0;
    return std::nullopt;
}

} // namespace

std::optional<SmallFileFailure> readSmallFileAt(int folder, const char* relative, std::size_t maxBytes,
                                                std::string& into)
{
    into.clear();
    int fd = -1;
    std::size_t size = 0;
    if (std::optional<SmallFileFailure> failure = openRegularAt(folder, relative, maxBytes, fd, size))
        return failure;

    // Reading up to one byte past the cap tells a file of exactly maxBytes from a longer one.
    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    // One byte more than the stated size: a 100-byte file is asked for 101, arrives in one read,
    // and the next read returns 0 to confirm the end.
    std::size_t chunk = size > 0 ? size + 1 : 4096;
    for (;;) {
        const std::size_t used = into.size();
        // At this point `used` is at most maxBytes, so under an ordinary cap at least one byte is
        // requested and a result of 0 means end of file.
        const std::size_t want = std::min(chunk, limit - used);
        into.resize(used + want);
        const ssize_t n = ::read(fd, into.data() + used, want);
        if (n < 0) {
            // Saved at once, before another call can change errno.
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
        // With no stated size the requests grow from 4096 to 8192 and on up to 1 MiB, which limits
        // both the number of reads and the spare memory.
        chunk = std::min(chunk * 2, kLargestChunk);
    }
    ::close(fd);
    return std::nullopt;
}

std::optional<SmallFileFailure> readLinesAt(int folder, const char* relative, std::size_t maxBytes,
                                            const std::function<void(std::string_view line)>& line)
{
    int fd = -1;
    std::size_t size = 0;
    if (std::optional<SmallFileFailure> failure = openRegularAt(folder, relative, maxBytes, fd, size))
        return failure;
    std::string pending;   // the start of a line the last piece cut off

    // On the heap: a worker's stack keeps every page it ever touched.
    constexpr std::size_t kPiece = 64 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kPiece]);
    char* const piece = buffer.get();
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, piece, kPiece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fd, pending, SmallFileError::ReadFailed, errno);
        }
        if (n == 0)
            break;
        total += std::size_t(n);
        // Checked before the piece is split, so no line of the piece that crosses the cap is
        // passed on; lines from earlier pieces already have been.
        if (total > maxBytes)
            return fail(fd, pending, SmallFileError::TooLarge);
        std::string_view rest(piece, std::size_t(n));
        for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
            // A line within one piece is passed as a view into the buffer, without copying. Either
            // view is valid only during the call, as buffer and `pending` are reused.
            if (pending.empty()) {
                line(rest.substr(0, end));
            } else {
                // Joins a line split between reads: "ab" left over and then "c\nd" gives "abc",
                // with "d" kept for the next piece.
                pending.append(rest.substr(0, end));
                line(pending);
                pending.clear();
            }
            rest.remove_prefix(end + 1);
        }
        pending.append(rest);
    }
    ::close(fd);
    // A last line without a newline still counts; a file ending in a newline yields no extra empty
    // line.
    if (!pending.empty())
        line(pending);
    return std::nullopt;
}

SmallFileRead readSmallFile(const std::filesystem::path& path, std::size_t maxBytes)
{
    SmallFileRead result;
    std::string bytes;
    // AT_FDCWD makes a relative path start at the working directory, as with a plain open.
    if (const std::optional<SmallFileFailure> failure = readSmallFileAt(AT_FDCWD, path.c_str(), maxBytes, bytes))
        result.failure = *failure;
    else
        result.bytes = std::move(bytes);
    return result;
}

} // namespace platform
