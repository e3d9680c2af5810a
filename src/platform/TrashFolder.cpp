#include "platform/TrashFolder.h"

#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"
#include "platform/MountBoundary.h"

#include <string>
#include <vector>

#include <unistd.h>

namespace platform {

std::filesystem::path dataHomeDirectory(const std::filesystem::path& home)
{
    return DesktopLocations::forHome(home).dataHome();
}

std::filesystem::path trashFilesDirectory(const std::filesystem::path& home)
{
    return DesktopLocations::forHome(home).trashFiles();
}

std::filesystem::path trashInfoDirectory(const std::filesystem::path& home)
{
    return DesktopLocations::forHome(home).trashInfo();
}

std::filesystem::path trashInfoFile(const std::filesystem::path& home, const std::filesystem::path& name)
{
    std::string file = name.native();
    file += ".trashinfo";
    return trashInfoDirectory(home) / file;
}

bool liesInTrash(const std::filesystem::path& realPath, const std::filesystem::path& home)
{
    const std::filesystem::path path = standardized(realPath);
    const std::filesystem::path homeTrash = standardized(dataHomeDirectory(home) / "Trash");
    if (isSameOrInside(path, homeTrash))
        return true;
    if (const std::optional<std::filesystem::path> resolved = resolvedPath(homeTrash);
        resolved && isSameOrInside(path, *resolved))
        return true;
    // Another file system's Trash, by the two names the Trash move gives it, and only at the top
    // of a mount: a folder of that name anywhere else (a USB stick's copied onto the disk, say)
    // is an ordinary folder whose items can go to the Trash like any other.
    const std::string uid = std::to_string(::getuid());
    const std::string own = ".Trash-" + uid;
    std::filesystem::path topdir = path.root_path();
    std::vector<std::string> names;
    for (const std::filesystem::path& component : path.relative_path())
        names.push_back(component.native());
    for (std::size_t i = 0; i + 1 < names.size(); topdir /= names[i], ++i) {
        const bool named = names[i] == own || (names[i] == ".Trash" && i + 2 < names.size() && names[i + 1] == uid);
        if (named && isMountTop(topdir))
            return true;
    }
    return false;
}

} // namespace platform
