#pragma once

#include "platform/ProcFs.h"
#include "platform/ProcStat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <dirent.h>

namespace platform {

// Reads /proc/<pid>/stat of every process, keeping up to `keepOpenLimit` of those files open from
// one read to the next. The process list reads every process every second or two, and finding and
// opening each file again costs the kernel more than printing its text: kept open, a full list
// costs less than half as much. A kept file of a process that ended fails to read and is closed;
// a pid the listing no longer shows has its file closed. Every reader of the process draws on one
// shared budget of kept files (defaultKeepOpenLimit), so several samplers together keep no more
// than one would. Not thread-safe: one owner, one thread at a time (readers on different threads
// share the budget safely).
class ProcStatFiles {
public:
    explicit ProcStatFiles(ProcFs fs = ProcFs{}, std::size_t keepOpenLimit = defaultKeepOpenLimit());
    ~ProcStatFiles();
    ProcStatFiles(const ProcStatFiles&) = delete;
    ProcStatFiles& operator=(const ProcStatFiles&) = delete;

    // One entry per process, in pid order; a process that ends while the list is read is left
    // out. Empty when /proc cannot be listed.
    std::vector<PidStat> read();

    std::size_t openFileCount() const { return m_open.size(); }

    // The budget of kept files for the whole process: a quarter of the descriptors the process
    // may open, at most 512, so the rest of the program always has plenty left.
    static std::size_t defaultKeepOpenLimit();
    // Kept files of every reader of the process together.
    static std::size_t keptFilesInProcess();

private:
    struct OpenFile {
        std::int32_t pid;
        int fd;
    };

    bool openListing();
    void closeAll();

    ProcFs m_fs;
    std::size_t m_limit;
    int m_proc = -1;
    DIR* m_listing = nullptr;
    std::vector<OpenFile> m_open;   // sorted by pid
    std::vector<std::int32_t> m_pids;
    std::vector<char> m_buffer;
};

} // namespace platform
