#include "platform/TrashFolder.h"

#include "platform/DesktopLocations.h"

#include <string>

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

} // namespace platform
