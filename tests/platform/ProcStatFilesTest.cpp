#include "platform/ProcStatFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

using namespace platform;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace procstatfilestest {
namespace {

std::string statLine(int pid, unsigned long long ticks, unsigned long long start = 100)
{
    return std::to_string(pid) + " (p" + std::to_string(pid) + ") S 1 1 1 0 -1 4194560 10 0 0 0 "
        + std::to_string(ticks) + " 0 0 0 20 0 1 0 " + std::to_string(start) + " 1000 10 0 0\n";
}

std::size_t ownDescriptorCount()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

std::vector<std::pair<std::int32_t, std::uint64_t>> ticksByPid(const std::vector<PidStat>& list)
{
    std::vector<std::pair<std::int32_t, std::uint64_t>> result;
    for (const PidStat& stat : list)
        result.emplace_back(stat.pid, stat.cpuTicks);
    return result;
}

TEST(ProcStatFiles, ListsReadableProcessesInPidOrder)
{
    TempDir root;
    root.writeText("proc/12/stat", statLine(12, 2));
    root.writeText("proc/7/stat", statLine(7, 1));
    root.writeText("proc/100/stat", statLine(100, 3));
    root.writeText("proc/13/stat", "13 (cut");
    root.makeDir("proc/14");                        // ended while listed: no stat
    root.writeText("proc/15/stat", statLine(99, 1));   // not the process its folder names
    root.writeText("proc/self/stat", statLine(7, 1));
    root.writeText("proc/007/stat", statLine(7, 1));
    root.writeText("proc/stat", "cpu0 1 2 3 4\n");

    ProcStatFiles files{ProcFs{root.path()}};
    EXPECT_EQ(ticksByPid(files.read()), (std::vector<std::pair<std::int32_t, std::uint64_t>>{{7, 1}, {12, 2}, {100, 3}}));
    EXPECT_TRUE(ProcStatFiles{ProcFs{root / "missing"}}.read().empty());
}

TEST(ProcStatFiles, KeptFilesShowNewValuesAndNoDescriptorOutlivesItsProcess)
{
    const std::size_t before = ownDescriptorCount();
    {
        TempDir root;
        for (int pid = 1; pid <= 5; ++pid)
            root.writeText("proc/" + std::to_string(pid) + "/stat", statLine(pid, 10));
        ProcStatFiles files{ProcFs{root.path()}, 2};
        EXPECT_EQ(files.read().size(), 5u);
        EXPECT_EQ(files.openFileCount(), 2u);

        // Kept and reopened files alike show what the process has now; a process that is gone
        // is dropped along with its kept file.
        for (int pid = 2; pid <= 5; ++pid)
            root.writeText("proc/" + std::to_string(pid) + "/stat", statLine(pid, 10 + pid));
        std::filesystem::remove_all(root / "proc/1");
        EXPECT_EQ(ticksByPid(files.read()),
                  (std::vector<std::pair<std::int32_t, std::uint64_t>>{{2, 12}, {3, 13}, {4, 14}, {5, 15}}));
        EXPECT_EQ(files.openFileCount(), 2u);
        // Kept files, the listing and the /proc folder itself; nothing more.
        EXPECT_EQ(ownDescriptorCount(), before + 2 + 2);

        std::filesystem::remove_all(root / "proc/2");
        std::filesystem::remove_all(root / "proc/3");
        std::filesystem::remove_all(root / "proc/4");
        EXPECT_EQ(ticksByPid(files.read()), (std::vector<std::pair<std::int32_t, std::uint64_t>>{{5, 15}}));
        EXPECT_EQ(files.openFileCount(), 1u);
    }
    EXPECT_EQ(ownDescriptorCount(), before);
}

// Every sampler of the process draws on one budget: two process lists open at once keep no more
// files between samples than one would, and what one lets go the other may keep.
TEST(ProcStatFiles, AllReadersOfTheProcessShareOneBudgetOfKeptFiles)
{
    const std::size_t budget = ProcStatFiles::defaultKeepOpenLimit();
    ASSERT_GT(budget, 0u);
    ASSERT_LE(budget, 512u);
    TempDir root;
    for (std::size_t pid = 1; pid <= budget; ++pid)
        root.writeText("proc/" + std::to_string(pid) + "/stat", statLine(int(pid), 1));
    const std::size_t before = ownDescriptorCount();

    auto first = std::make_unique<ProcStatFiles>(ProcFs{root.path()});
    ProcStatFiles second{ProcFs{root.path()}};
    EXPECT_EQ(first->read().size(), budget);
    EXPECT_EQ(second.read().size(), budget);
    EXPECT_EQ(first->read().size(), budget);
    EXPECT_LE(first->openFileCount() + second.openFileCount(), budget);
    EXPECT_LE(ownDescriptorCount(), before + budget + 4) << "kept files and two listings";

    first.reset();
    second.read();
    EXPECT_EQ(second.openFileCount(), budget);
}

TEST(ProcStatFiles, ReadsTheRealProcessList)
{
    ProcStatFiles files;
    const std::vector<PidStat> first = files.read();
    const std::vector<PidStat> second = files.read();
    const auto self = std::find_if(second.begin(), second.end(), [](const PidStat& s) { return s.pid == ::getpid(); });
    ASSERT_NE(self, second.end());
    EXPECT_GT(self->residentPages, 0);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(std::is_sorted(second.begin(), second.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
}

} // namespace
} // namespace procstatfilestest
