/*
 * Checks how mount table text becomes entries, how a device and path select one of them, and how a
 * volume gets its display name. Parsing and lookup work on a fixed table, and label lookup on a
 * made-up device tree under a temporary root. The last test reads the live system, so it asserts
 * only relations that hold on any machine.
 */
#include "platform/DiskVolume.h"
#include "platform/MountTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

namespace fs = std::filesystem;

// Named after the file: the tests compile several files as one, where unnamed namespaces meet.
namespace mounttabletest {
namespace {

// The number of optional fields before the lone dash varies: one, none or two. A parser has to
// search for the dash, not count columns. \040 is the octal escape for a space.
constexpr const char* kMountInfo =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "garbage line\n"
    "24 22 8:3 / /home/my\\040files rw master:2 propagate_from:1 - ext4 /dev/disk\\040one rw\n"
    "25 22 8:4 / /data rw - xfs /dev/sdb1 rw\n"
    "26 22 0:30 / / rw - overlay overlay rw,lowerdir=/a\n";

TEST(MountTable, ParsesEntriesUndoingEscapesAndSkippingMalformedLines)
{
    const std::vector<platform::MountEntry> table = platform::parseMountInfo(kMountInfo);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0], (platform::MountEntry{makedev(8, 2), "/", "ext4", "/dev/sda2"}));
    // Index 2 is the fourth line of the text, because the garbage line takes no place in the
    // table.
    EXPECT_EQ(table[2], (platform::MountEntry{makedev(8, 3), "/home/my files", "ext4", "/dev/disk one"}));
    EXPECT_EQ(table[4].source, "overlay");
}

TEST(MountTable, FindsTheMountByDeviceAndPlace)
{
    const std::vector<platform::MountEntry> table = platform::parseMountInfo(kMountInfo);
    // Two entries are mounted on "/", so the path alone is ambiguous and the device number decides
    // between 8:2 and 0:30. The path still has to match, as /database shows on the right device.
    const struct {
        std::uint64_t device;
        const char* path;
        std::optional<std::string> source;
    } cases[] = {
        {makedev(8, 2), "/", "/dev/sda2"},
        {makedev(0, 30), "/", "overlay"},
        {makedev(8, 4), "/data/projects", "/dev/sdb1"},
        {makedev(8, 4), "/database", std::nullopt},  // whole components only
        {makedev(9, 9), "/", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<platform::MountEntry> entry = platform::mountFor(table, c.device, c.path);
        EXPECT_EQ(entry ? std::optional<std::string>(entry->source) : std::nullopt, c.source) << c.path;
    }
}

TEST(MountTable, NamesAVolumeByItsLabelOnly)
{
    TempDir root;
    root.writeFile("dev/sda2", 0);
    root.writeFile("dev/sdb1", 0);
    root.makeDir("dev/disk/by-label");
    // The link is relative and resolves from by-label to dev/sda2 inside the temporary root. Its
    // name holds the literal characters \x20, which come back as a space.
    fs::create_symlink("../../sda2", root / "dev/disk/by-label/Work\\x20Disk");
    fs::create_symlink("../../gone", root / "dev/disk/by-label/Dangling");

    EXPECT_EQ(platform::labelOfDevice(root.path(), "/dev/sda2"), std::optional<std::string>("Work Disk"));
    EXPECT_EQ(platform::labelOfDevice(root.path(), "/dev/sdb1"), std::nullopt);
    EXPECT_EQ(platform::labelOfDevice(root.path(), "overlay"), std::nullopt);

    using platform::SystemDiskVolumes;
    EXPECT_EQ(SystemDiskVolumes::volumeName(root.path(), "/dev/sda2"), QStringLiteral("Work Disk"));
    // A device path or a mount source is nothing to show a person.
    EXPECT_EQ(SystemDiskVolumes::volumeName(root.path(), "/dev/sdb1"), std::nullopt);
    EXPECT_EQ(SystemDiskVolumes::volumeName(root.path(), "overlay"), std::nullopt);
    EXPECT_EQ(SystemDiskVolumes::volumeName(root.path(), ""), std::nullopt);
}

TEST(MountTable, ReadsThisProcesssTableAndRootVolume)
{
    EXPECT_FALSE(platform::readMountTable().empty());
    const std::optional<platform::VolumeInfo> root = platform::SystemDiskVolumes().volumeInfo("/");
    ASSERT_TRUE(root.has_value());
    ASSERT_TRUE(root->totalCapacity.has_value());
    ASSERT_TRUE(root->availableCapacity.has_value());
    EXPECT_LE(*root->availableCapacity, *root->totalCapacity);
    // This figure has no value here, and it is left empty instead of repeating the available
    // capacity.
    EXPECT_FALSE(root->availableCapacityForImportantUsage.has_value());
    EXPECT_EQ(root->mountPoint, QStringLiteral("/"));
}

} // namespace
} // namespace mounttabletest
