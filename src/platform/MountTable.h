#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The kernel's table of mounted file systems as this process sees it (its mount namespace),
// read from <root>/proc/self/mountinfo, and the labels udev publishes under
// <root>/dev/disk/by-label. The root is "/" except in tests.
namespace platform {

struct MountEntry {
    // Encoded as st_dev is (makedev of the table's major:minor), so it compares with stat.
    std::uint64_t device = 0;
    // Where it is mounted, with the table's octal escapes (\040 for a space …) undone.
    std::string mountPoint;
    std::string fileSystemType;
    // What is mounted: a device path such as "/dev/sda2", or a name such as "overlay".
    std::string source;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

// The entries of a mountinfo text in table order; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The table of this process; empty when it cannot be read.
std::vector<MountEntry> readMountTable(const std::filesystem::path& systemRoot = "/");

// The mount a file on `device` at `path` belongs to: of the entries on that device, the last
// one mounted exactly at `path`, else the last one whose mount point holds `path`. Later
// entries win because a later mount hides an earlier one at the same place.
std::optional<MountEntry> mountFor(std::span<const MountEntry> table, std::uint64_t device,
                                   const std::filesystem::path& path);

// The file-system label of the block device `source` names: the entry of
// <root>/dev/disk/by-label that leads to the same device, with udev's \xHH escapes undone.
// Nothing when the source is no device path or no label leads to it.
std::optional<std::string> labelOfDevice(const std::filesystem::path& systemRoot, const std::string& source);

} // namespace platform
