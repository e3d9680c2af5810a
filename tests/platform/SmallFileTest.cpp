#include "platform/MountTable.h"
#include "platform/ProcFs.h"
#include "platform/SensorSource.h"
#include "platform/SmallFile.h"

#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using platform::SmallFileError;
using platform::readSmallFile;

TEST(SmallFile, ReadsWholeFilesUpToTheCapAndRefusesLongerOnes)
{
    TempDir dir;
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
    EXPECT_EQ(readSmallFile("/proc/self/status", 16).failure.reason, SmallFileError::TooLarge);
}

TEST(SmallFile, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    const FifoInPlaceOfFile fifo(dir / "fifo", "content");
    EXPECT_EQ(readSmallFile(dir / "fifo", 100).failure.reason, SmallFileError::NotRegular);
    EXPECT_EQ(readSmallFile(dir.makeDir("folder"), 100).failure.reason, SmallFileError::NotRegular);
    EXPECT_EQ(readSmallFile("/dev/zero", 100).failure.reason, SmallFileError::NotRegular);
}

// The kernel-file readers of the samplers, pointed at a fake tree holding FIFOs.
TEST(SmallFile, KernelFileReadersRefuseAFifoInTheTree)
{
    TempDir dir;
    const FifoInPlaceOfFile netDev(dir / "proc/net/dev", "Inter-|\n face |\n  eth0: 1 2 3 4 5 6 7 8 9 10\n");
    const FifoInPlaceOfFile mountInfo(dir / "proc/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const FifoInPlaceOfFile attribute(dir / "sys/class/power_supply/BAT0/type", "Battery\n");

    EXPECT_FALSE(platform::ProcFs(dir.path()).read("proc/net/dev"));
    EXPECT_TRUE(platform::readMountTable(dir.path()).empty());
    EXPECT_FALSE(platform::readSysfsAttribute(dir / "sys/class/power_supply/BAT0/type"));
}
