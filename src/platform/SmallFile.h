#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Why a small file could not be read.
enum class SmallFileError {
    CannotOpen,   // missing, no permission, …: `errorNumber` says which
    NotRegular,   // a FIFO, device, socket or folder where a file was expected
    TooLarge,     // more than the caller's cap
    ReadFailed,   // fstat or read failed: `errorNumber` says why
};

struct SmallFileFailure {
    SmallFileError reason = SmallFileError::CannotOpen;
    int errorNumber = 0;   // errno for CannotOpen and ReadFailed, else 0
};

// The whole content of a small file, or why there is none.
struct SmallFileRead {
    std::optional<std::string> bytes;
    SmallFileFailure failure;   // meaningful only without bytes

    explicit operator bool() const { return bytes.has_value(); }
    const std::string& operator*() const { return *bytes; }
    const std::string* operator->() const { return &*bytes; }
};

// Every file the program reads whole (settings, string tables, property lists, desktop entries,
// /proc and /sys files) comes through here. The open never blocks (a FIFO in place of the file
// would otherwise stall the caller for good), anything but a regular file is refused before a
// byte is read, and the read fails with TooLarge past `maxBytes` rather than truncating. The
// size fstat reports is only a hint: /proc files report 0 and /sys attributes a page.
SmallFileRead readSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

// The same relative to an open folder (AT_FDCWD for the working folder) into `into`, whose
// capacity is reused across calls. Nothing on success; `into` is left empty on failure.
std::optional<SmallFileFailure> readSmallFileAt(int folder, const char* relative, std::size_t maxBytes,
                                                std::string& into);

// The same file a fixed piece at a time, handing each line (without its newline; the last one
// even without a newline) to `line`. For large files read once, line by line: a buffer the size
// of the whole file, freed again on a worker thread, would stay resident in that thread's heap.
// On a failure the lines read so far have been handed over already.
std::optional<SmallFileFailure> readLinesAt(int folder, const char* relative, std::size_t maxBytes,
                                            const std::function<void(std::string_view line)>& line);

} // namespace platform
