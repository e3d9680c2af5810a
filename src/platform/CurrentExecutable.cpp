#include "platform/CurrentExecutable.h"

#include "platform/HomeFolder.h"

#include <string>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> currentExecutablePath()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty() || !exe.is_absolute())
        return std::nullopt;
    return standardized(exe);
}

std::filesystem::path applicationLocationFor(const std::filesystem::path& executable)
{
    const std::filesystem::path exe = standardized(executable);
    // Only the extension "app", exactly, marks an application bundle.
    for (std::filesystem::path folder = exe.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
        if (folder.extension() == ".app" && folder.stem() != "")
            return folder;
    return exe.parent_path();
}

std::optional<std::filesystem::path> currentApplicationLocation()
{
    const std::optional<std::filesystem::path> exe = currentExecutablePath();
    if (!exe)
        return std::nullopt;
    return applicationLocationFor(*exe);
}

} // namespace platform
