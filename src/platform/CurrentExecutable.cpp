/*
 * Works out which path stands for the running program. `currentApplicationLocation` gathers the
 * inputs: the executable's path, the two AppImage variables and ~/Applications.
 * `applicationLocationFor` then applies the rule to those values, first swapping in the AppImage
 * file, then widening to an entry of ~/Applications.
 */
#include "platform/CurrentExecutable.h"

#include "platform/DesktopLocations.h"
#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

std::optional<std::filesystem::path> currentExecutablePath()
{
    std::error_code error;
    // With an error code, a failed read gives nothing instead of throwing.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty() || !exe.is_absolute())
        return std::nullopt;
    return standardized(exe);
}

std::filesystem::path applicationLocationFor(const std::filesystem::path& executable,
                                             const std::optional<std::filesystem::path>& appImage,
                                             const std::optional<std::filesystem::path>& appDir,
                                             const std::vector<std::filesystem::path>& userApplications)
{
    std::filesystem::path application = standardized(executable);
    // $APPIMAGE counts only for the program running from its mount: a program started from an
    // AppImage's terminal inherits both variables.
    if (appImage && appDir && appImage->is_absolute() && appDir->is_absolute()
        && liesInside(application, standardized(*appDir)))
        application = standardized(*appImage);
    // Comes after the AppImage step, so an AppImage kept in ~/Applications is matched by its own
    // file and not by its mount.
    for (const std::filesystem::path& folder : userApplications) {
        const std::filesystem::path applications = standardized(folder);
        if (!liesInside(application, applications))
            continue;
        // Keeps the first name below the folder: /home/u/Applications/tool/bin/tool gives
        // /home/u/Applications/tool, and /home/u/Applications/tool.AppImage gives itself.
        return applications / *application.lexically_relative(applications).begin();
    }
    return application;
}

std::optional<std::filesystem::path> currentApplicationLocation()
{
    const std::optional<std::filesystem::path> exe = currentExecutablePath();
    if (!exe)
        return std::nullopt;
    const auto variable = [](const char* name) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset.
        return value && *value ? std::optional<std::filesystem::path>(value) : std::nullopt;
    };
    // The executable's path has its links resolved, so ~/Applications counts in both spellings.
    const std::filesystem::path applications = DesktopLocations::current().userApplications();
    std::vector<std::filesystem::path> folders{applications};
    if (const std::optional<std::filesystem::path> resolved = resolvedPath(applications))
        folders.push_back(*resolved);
    return applicationLocationFor(*exe, variable("APPIMAGE"), variable("APPDIR"), folders);
}

} // namespace platform
