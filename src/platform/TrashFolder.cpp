#include "platform/TrashFolder.h"

#include "platform/HomeFolder.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace platform {

namespace {

// The same folder whichever way it is spelled: compared by device and inode, since a home
// reached through a link spells the same folder differently.
bool isCurrentUsersHome(const std::filesystem::path& home)
{
    const std::filesystem::path mine = standardizedHomeDirectory();
    const std::filesystem::path given = standardized(home);
    if (given == mine)
        return true;
    struct stat a;
    struct stat b;
    return ::stat(given.c_str(), &a) == 0 && ::stat(mine.c_str(), &b) == 0 && a.st_dev == b.st_dev
        && a.st_ino == b.st_ino;
}

} // namespace

std::filesystem::path dataHomeDirectory(const std::filesystem::path& home)
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/' && isCurrentUsersHome(home))
        return standardized(data);
    return standardized(home / ".local" / "share");
}

std::filesystem::path trashFilesDirectory(const std::filesystem::path& home)
{
    return dataHomeDirectory(home) / "Trash" / "files";
}

std::filesystem::path trashInfoDirectory(const std::filesystem::path& home)
{
    return dataHomeDirectory(home) / "Trash" / "info";
}

std::filesystem::path trashInfoFile(const std::filesystem::path& home, const std::filesystem::path& name)
{
    std::string file = name.native();
    file += ".trashinfo";
    return trashInfoDirectory(home) / file;
}

} // namespace platform
