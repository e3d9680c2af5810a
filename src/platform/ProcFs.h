#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reads the kernel's statistics files (/proc, /sys) below a root folder: "/" on a running
// machine, a copy of the same tree in a temporary folder in tests. Every sampler of the machine
// reads through one of these, so nothing of them is tied to the machine the tests run on.
class ProcFs {
public:
    explicit ProcFs(const std::filesystem::path& root = "/");

    const std::filesystem::path& root() const { return m_root; }

    // The file at `relative` (e.g. "proc/stat"), or nothing when it cannot be opened or read.
    std::optional<std::string> read(std::string_view relative) const;
    // The same into `into`, whose capacity is reused across samples; false when unreadable.
    bool read(std::string_view relative, std::string& into) const;

    // Opens the folder at `relative` for the descriptor-relative reads below; -1 on failure.
    // The caller closes it.
    int openFolder(std::string_view relative) const;

private:
    std::string absolute(std::string_view relative) const;

    std::filesystem::path m_root;
    std::string m_prefix;   // the root without a trailing separator, "" for "/"
};

// Reads the whole file `relative` below the open folder `folder` into `into` (see readSmallFile:
// a FIFO or device in the fake tree, or a file over 16 MB, reads as unreadable).
bool readFileAt(int folder, const char* relative, std::string& into);

} // namespace platform
