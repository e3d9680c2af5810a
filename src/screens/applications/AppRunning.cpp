/*
 * Decides whether an app is at work by testing each process for its sandbox id, then its program's
 * place, then its file name; the first match ends the search.
 */
#include "screens/applications/AppRunning.h"

#include "platform/FileSystemPaths.h"
#include "platform/HomeFolder.h"

bool isApplicationRunning(const InstalledApp& app, std::span<const platform::UserProcess> processes)
{
    const std::filesystem::path body = app.bundleURL.empty() ? std::filesystem::path()
                                                             : platform::standardized(app.bundleURL);
    // A Flatpak's sandbox carries its id; other apps are never sandboxed under their own name.
    std::optional<QString> flatpakId;
    if ((app.origin == AppOrigin::flatpakUser || app.origin == AppOrigin::flatpakSystem) && !app.packageName.isEmpty())
        flatpakId = app.packageName;
    const QString executableName = app.executableName.value_or(QString());

    for (const platform::UserProcess& process : processes) {
        // Tested before the empty-path check, so a sandboxed process without a known program path
        // still counts.
        if (flatpakId && process.flatpakId == flatpakId)
            return true;
        if (process.executable.empty())
            continue;
        const std::filesystem::path program = platform::standardized(process.executable);
        // A body of just "/" has no relative part; without this test every program would lie
        // inside it.
        if (!body.empty() && body.has_relative_path() && platform::isSameOrInside(program, body))
            return true;
        if (!executableName.isEmpty()
            && QString::fromStdString(program.filename().native()) == executableName)
            return true;
    }
    return false;
}
