#pragma once

#include <filesystem>
#include <optional>

// Where the running program is installed, for the safety policy's rule that the program never
// removes itself.
namespace platform {

// The running executable, links resolved (/proc/self/exe). Nothing when it cannot be read.
std::optional<std::filesystem::path> currentExecutablePath();

// What the program must not remove of itself: the nearest enclosing application bundle (a
// folder named *.app) of the executable when there is one, else the folder that holds the
// executable. Links resolved, standardized. Nothing when the executable cannot be found.
std::optional<std::filesystem::path> currentApplicationLocation();

// The rule above for a given executable path; exposed for tests.
std::filesystem::path applicationLocationFor(const std::filesystem::path& executable);

} // namespace platform
