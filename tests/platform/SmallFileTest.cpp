/*
 * Covers reading small files under a size cap, either whole with readSmallFile or line by line
 * through a callback with readLinesAt. A failed whole read converts to false and carries a reason,
 * and with it the system's error number where opening failed. linesOf turns a line read into a
 * vector, so that a table of texts can be compared with the expected lines. The last test checks
 * that the readers of kernel files refuse FIFOs too.
 */
#include "platform/MountTable.h"
#include "platform/ProcFs.h"
#include "platform/SensorSource.h"
#include "platform/SmallFile.h"

#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

using platform::SmallFileError;
using platform::readSmallFile;

namespace {

// readLinesAt returns something true on failure, so "<failed>" follows whatever lines were
// delivered before it. Each line is copied at once, since a string_view does not own its text. The
// default cap is 16 MiB.
std::vector<std::string> linesOf(const std::filesystem::path& file, std::size_t maxBytes = 1 << 24)
{
    std::vector<std::string> lines;
    if (platform::readLinesAt(AT_FDCWD, file.c_str(), maxBytes, [&](std::string_view line) { lines.emplace_back(line); }))
        lines.push_back("<failed>");
    return lines;
}

} // namespace

TEST(SmallFile, ReadsWholeFilesUpToTheCapAndRefusesLongerOnes)
{
    TempDir dir;
    // The text is six bytes long and the cap is six: a file exactly as long as the cap is
    // accepted, as with 5000 below, and 5001 is one too many.
    EXPECT_EQ(*readSmallFile(dir.writeText("text", "hello\n"), 6), "hello\n");
    EXPECT_EQ(*readSmallFile(dir.writeText("empty", ""), 6), "");
    EXPECT_EQ(readSmallFile(dir.writeFile("big", 5000), 5000)->size(), 5000u);

    const platform::SmallFileRead tooBig = readSmallFile(dir.writeFile("bigger", 5001), 5000);
    EXPECT_FALSE(tooBig);
    EXPECT_EQ(tooBig.failure.reason, SmallFileError::TooLarge);

    const platform::SmallFileRead missing = readSmallFile(dir / "missing", 10);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.failure.reason, SmallFileError::CannotOpen);
    EXPECT_EQ(missing.failure.errorNumber, ENOENT);
}

TEST(SmallFile, KernelFilesReportingNoSizeAreReadToTheEndAndStillCapped)
{
    // /proc files say 0 bytes; the content is there all the same.
    const platform::SmallFileRead self = readSmallFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(self);
    EXPECT_NE(self->find("Pid:"), std::string::npos);
    // With a reported size of 0, a check of the size beforehand would let this file through. The
    // cap has to count the bytes actually read.
    EXPECT_EQ(readSmallFile("/proc/self/status", 16).failure.reason, SmallFileError::TooLarge);
}

TEST(SmallFile, LinesComeWholeWhereverTheReadsCutThem)
{
    // The reader takes 64 KiB at a time: lines that straddle a cut, span several reads or end
    // exactly on one must come out as written.
    const std::string longLine(200'000, 'x');
    // A read holds 65'536 bytes. After 65'535 characters one byte is left: a newline there is the
    // last byte of the read, and with "c" there the newline opens the next one. 65'536 characters
    // fill the read and leave no newline to end the line.
    const std::string beforeCut(65'535, 'a');
    const std::string toCut(65'536, 'b');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    // A final newline ends the last line and starts no new one, so "one\ntwo\n" and "one\ntwo"
    // give the same two lines, and an empty file gives none.
    const std::vector<Case> cases{
        {"plain", "one\ntwo\n", {"one", "two"}},
        {"no final newline", "one\ntwo", {"one", "two"}},
        {"empty lines kept", "\n\nthree\n", {"", "", "three"}},
        {"empty file", "", {}},
        {"longer than a read", "s\n" + longLine + "\ne\n", {"s", longLine, "e"}},
        {"newline first byte of the next read", beforeCut + "c\nd\n", {beforeCut + "c", "d"}},
        {"newline last byte of a read", beforeCut + "\nd", {beforeCut, "d"}},
        {"line ends where a read ends", toCut, {toCut}},
    };
    TempDir dir;
    for (const Case& c : cases)
        EXPECT_EQ(linesOf(dir.writeText("lines", c.text)), c.lines) << c.name;

    // Refusals as for whole files.
    EXPECT_EQ(linesOf(dir.writeText("capped", "12345\n"), 5), std::vector<std::string>{"<failed>"});
    EXPECT_EQ(linesOf(dir / "missing"), std::vector<std::string>{"<failed>"});
    EXPECT_EQ(linesOf(dir.makeDir("folder")), std::vector<std::string>{"<failed>"});
}

TEST(SmallFile, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    const FifoInPlaceOfFile fifo(dir / "fifo", "content");
    EXPECT_EQ(readSmallFile(dir / "fifo", 100).failure.reason, SmallFileError::NotRegular);
    EXPECT_EQ(readSmallFile(dir.makeDir("folder"), 100).failure.reason, SmallFileError::NotRegular);
    // The device opens and delivers bytes without end, so the expected reason shows that the type
    // of the file is judged and not just its length.
    EXPECT_EQ(readSmallFile("/dev/zero", 100).failure.reason, SmallFileError::NotRegular);
}

// The kernel-file readers of the samplers, pointed at a fake tree holding FIFOs.
TEST(SmallFile, KernelFileReadersRefuseAFifoInTheTree)
{
    TempDir dir;
    // Each FIFO is given text that suits its reader, so an empty answer comes from refusing the
    // file and not from content that could not be parsed.
    const FifoInPlaceOfFile netDev(dir / "proc/net/dev", "Inter-|\n face |\n  eth0: 1 2 3 4 5 6 7 8 9 10\n");
    const FifoInPlaceOfFile mountInfo(dir / "proc/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const FifoInPlaceOfFile attribute(dir / "sys/class/power_supply/BAT0/type", "Battery\n");

    EXPECT_FALSE(platform::ProcFs(dir.path()).read("proc/net/dev"));
    EXPECT_TRUE(platform::readMountTable(dir.path()).empty());
    EXPECT_FALSE(platform::readSysfsAttribute(dir / "sys/class/power_supply/BAT0/type"));
}
