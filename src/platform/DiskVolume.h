#pragma once

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

// Capacity and name of the volume holding a path, in place of the desktop's volume resource
// values. Each value is absent when the system does not report it, so callers apply their own
// fallbacks.
namespace platform {

struct VolumeInfo {
    std::optional<QString> name;
    std::optional<qint64> totalCapacity;
    // Space the system would free up for important work (purgeable space counted as free).
    // Linux keeps no such figure, so the Linux reader leaves it absent.
    std::optional<qint64> availableCapacityForImportantUsage;
    // Space an ordinary user can write now.
    std::optional<qint64> availableCapacity;
    // Where the volume is mounted ("/", "/home").
    std::optional<QString> mountPoint = std::nullopt;

    friend bool operator==(const VolumeInfo&, const VolumeInfo&) = default;
};

class DiskVolumes {
public:
    virtual ~DiskVolumes() = default;
    // The volume holding `path`; nothing when nothing about it can be read.
    virtual std::optional<VolumeInfo> volumeInfo(const std::filesystem::path& path) const = 0;
};

// statvfs for the capacities (available = the blocks an unprivileged user may use, not those
// kept back for the superuser); the name is the file-system label of the mounted device, if it
// has one (a device path is no name to show). A total of zero blocks counts as not reported.
class SystemDiskVolumes final : public DiskVolumes {
public:
    // `systemRoot` holds proc/ and dev/ (the mount table and the labels); "/" except in tests.
    explicit SystemDiskVolumes(std::filesystem::path systemRoot = "/");
    std::optional<VolumeInfo> volumeInfo(const std::filesystem::path& path) const override;

    // The name for a volume mounted from `source`: its label; nothing when it has none.
    static std::optional<QString> volumeName(const std::filesystem::path& systemRoot, const std::string& source);

private:
    std::filesystem::path m_systemRoot;
};

} // namespace platform
