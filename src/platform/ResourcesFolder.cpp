/*
 * Finds the resources folder from an optional process-wide override or from where the executable
 * lies. The override sits in a function-local static guarded by a mutex, and both the setter and
 * the lookup take that lock.
 */
#include "platform/ResourcesFolder.h"

#include "platform/CurrentExecutable.h"

#include <QCoreApplication>

#include <mutex>
#include <system_error>

namespace platform {

namespace {

std::mutex& overrideLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<std::filesystem::path>& overrideFolder()
{
    static std::optional<std::filesystem::path> folder;
    return folder;
}

} // namespace

std::filesystem::path executableFolder()
{
    if (const auto exe = currentExecutablePath())
        return exe->parent_path();
    // No /proc (a restricted sandbox): Qt's answer, which needs the application object.
    if (QCoreApplication::instance())
        return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
    // The error-code overload does not throw; on failure the path is empty.
    std::error_code error;
    return std::filesystem::current_path(error);
}

std::filesystem::path resourcesFolderFor(const std::filesystem::path& exeFolder)
{
    const std::filesystem::path buildTree = exeFolder / "resources";
    // Normalised as text only: /usr/bin leads to /usr/share/fernsby/resources.
    const std::filesystem::path installTree =
        (exeFolder / ".." / "share" / "fernsby" / "resources").lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(buildTree, error))
        return buildTree;
    if (std::filesystem::is_directory(installTree, error))
        return installTree;
    return buildTree;
}

std::filesystem::path resourcesFolder()
{
    {
        // The lock covers just the copy of the override, so the disk lookups below run without it.
        std::lock_guard guard(overrideLock());
        if (overrideFolder())
            return *overrideFolder();
    }
    return resourcesFolderFor(executableFolder());
}

void setResourcesFolderOverride(std::optional<std::filesystem::path> folder)
{
    std::lock_guard guard(overrideLock());
    overrideFolder() = std::move(folder);
}

} // namespace platform
