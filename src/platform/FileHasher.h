#pragma once

#include "platform/FileMetadata.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CancellationToken;

// SHA-256 of a file's contents through nettle (which uses the processor's SHA instructions where
// it has them, and needs no set-up: a digest is a plain value, copied to go on from a prefix). One hasher per thread: it keeps its read buffer and digest
// context from file to file, so hashing thousands of files allocates nothing per file.
//
// A hasher reads only the file the caller saw earlier: the file is opened without following a
// link and without blocking (a FIFO or device swapped in cannot stall it), and it must still be
// the same regular file (device, inode) with the same size and modification time, before and
// after the read. Anything else, including a file that ends early or grows while it is read,
// is reported as changed and gives no digest.
namespace platform {

using Sha256Digest = std::array<unsigned char, 32>;

// What an earlier look at the file found.
struct ExpectedFile {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::optional<FileTime> modified;  // not compared when absent
};

enum class HashStatus {
    hashed,      // the digest is valid
    unreadable,  // could not be opened or read
    changed,     // not the file that was seen, or it changed while it was read
    cancelled,   // the token tripped before a read
    unmatched,   // read side by side, it differed from every other file: no digest
};

struct HashResult {
    HashStatus status = HashStatus::unreadable;
    Sha256Digest digest{};
};

class FileHasher {
public:
    // Each read asks for at most this many bytes; the buffer is allocated once. Larger reads
    // cost no less processor time from a warm cache, only memory on every hashing thread.
    static constexpr std::size_t defaultReadSize = 128 * 1024;

    // Called after each chunk with its length, on the hashing thread.
    using ChunkRead = std::function<void(std::int64_t bytes)>;

    explicit FileHasher(std::size_t readSize = defaultReadSize);
    ~FileHasher();
    FileHasher(const FileHasher&) = delete;
    FileHasher& operator=(const FileHasher&) = delete;

    // The digest of the first min(`limit`, size) bytes of the file at `path` (as the system
    // reads it: a C string, so hashing thousands of files builds no path objects); with `limit`
    // at or above the size, of the whole file. The token is checked before every read.
    HashResult hash(const char* path, const ExpectedFile& expected, std::int64_t limit,
                    const CancellationToken& cancel, const ChunkRead& onChunk = {});

    // Files of one size read side by side, in chunks, and told apart by their bytes: each set of
    // files with equal contents gets the SHA-256 of those contents, computed once for the set,
    // so n equal copies cost one digest rather than n. A file that stops matching every other
    // one is read no further and comes back `unmatched`. Every file is checked as `hash` checks
    // it, before and after; one that fails drops out of the comparison without a word to the
    // others. Results in the order given. Holds at most `compareBytes` of file contents at once.
    static constexpr std::size_t compareBytes = 256 * 1024;
    std::vector<HashResult> hashSideBySide(const std::vector<const char*>& paths,
                                           const std::vector<ExpectedFile>& expected,
                                           const CancellationToken& cancel, const ChunkRead& onChunk = {});

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace platform
