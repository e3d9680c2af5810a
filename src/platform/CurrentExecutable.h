#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// Where the running program is installed, for the safety policy's rule that the program never
// removes itself.
namespace platform {

// The running executable, links resolved (/proc/self/exe). Nothing when it cannot be read.
std::optional<std::filesystem::path> currentExecutablePath();

// What the program must not remove of itself: its executable file, never a folder above it
// (a copy run from the home or a build folder in the cache must not put them out of reach).
// Two exceptions: an AppImage runs from a mount of itself ($APPDIR), so the running
// application is then the file $APPIMAGE names; and an application kept in ~/Applications is
// the entry it lies in there, a folder of its own or the file itself. Links resolved,
// standardized. Nothing when the executable cannot be found.
std::optional<std::filesystem::path> currentApplicationLocation();

// The rule above for a given executable, AppImage variables and ~/Applications; exposed for tests.
std::filesystem::path applicationLocationFor(const std::filesystem::path& executable,
                                             const std::optional<std::filesystem::path>& appImage = std::nullopt,
                                             const std::optional<std::filesystem::path>& appDir = std::nullopt,
                                             const std::vector<std::filesystem::path>& userApplications = {});

} // namespace platform
