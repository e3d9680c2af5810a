/*
 * Describes the volume holding a path from two independent lookups. One statvfs call gives the
 * capacities, while stat gives the device number that, with the path, picks the mount table entry
 * supplying mount point and label. Either half may fail without spoiling the other.
 */
#include "platform/DiskVolume.h"

#include "platform/MountTable.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {

namespace {

QString text(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

SystemDiskVolumes::SystemDiskVolumes(std::filesystem::path systemRoot) : m_systemRoot(std::move(systemRoot)) {}

std::optional<QString> SystemDiskVolumes::volumeName(const std::filesystem::path& systemRoot, const std::string& source)
{
    if (source.empty())
        return std::nullopt;
    if (const std::optional<std::string> label = labelOfDevice(systemRoot, source); label && !label->empty())
        return text(*label);
    return std::nullopt;
}

std::optional<VolumeInfo> SystemDiskVolumes::volumeInfo(const std::filesystem::path& path) const
{
    VolumeInfo info;
    struct statvfs vfs;
    const bool haveCapacity = ::statvfs(path.c_str(), &vfs) == 0;
    if (haveCapacity) {
        // Block counts are in f_frsize units; f_bsize stands in only when that is zero. With a
        // unit of 4096, 1000 blocks become 4,096,000 bytes.
        const auto unit = static_cast<qint64>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
        if (vfs.f_blocks > 0)
            info.totalCapacity = static_cast<qint64>(vfs.f_blocks) * unit;
        info.availableCapacity = static_cast<qint64>(vfs.f_bavail) * unit;
    }

    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        const std::vector<MountEntry> table = readMountTable(m_systemRoot);
        if (const std::optional<MountEntry> mount = mountFor(table, static_cast<std::uint64_t>(st.st_dev), path)) {
            info.name = volumeName(m_systemRoot, mount->source);
            info.mountPoint = text(mount->mountPoint);
        }
    }

    // A successful statvfs is enough for an answer, even if no mount entry was found.
    if (!haveCapacity && !info.name && !info.mountPoint)
        return std::nullopt;
    return info;
}

} // namespace platform
