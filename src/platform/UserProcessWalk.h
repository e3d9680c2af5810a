#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <sys/types.h>

namespace platform {

// One pass over the process folders of a proc tree ("/proc" on a running machine, a fixture in
// tests) that belong to one user. Every reader of the user's processes walks them here.
class UserProcessWalk {
public:
    struct Process {
        pid_t pid = 0;
        std::filesystem::path folder;   // <procRoot>/<pid>
        // The program file (the "exe" link), with the kernel's " (deleted)" mark left off: a
        // program updated while it runs still runs.
        std::string executable;
    };

    UserProcessWalk(std::filesystem::path procRoot, uid_t user);

    // Calls `visit` for each process folder the user owns whose program can be read; kernel
    // threads and processes that ended meanwhile are passed over. False when the proc folder
    // cannot be read.
    bool forEach(const std::function<void(const Process&)>& visit) const;

private:
    std::filesystem::path m_procRoot;
    uid_t m_user;
};

} // namespace platform
