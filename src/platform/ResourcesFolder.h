#pragma once

#include <filesystem>
#include <optional>

namespace platform {

// The folder holding the string tables (<code>.lproj/*.strings): the override when one is
// set, else "resources" beside the executable (the build tree), else the install tree's
// <prefix>/share/fernsby/resources. When neither exists the build-tree path is returned, and
// reading it simply finds nothing. Safe on any thread.
std::filesystem::path resourcesFolder();

// The choice above for an executable living in `executableFolder`.
std::filesystem::path resourcesFolderFor(const std::filesystem::path& executableFolder);

// Tests point the lookup at a folder of their own; std::nullopt restores the default.
void setResourcesFolderOverride(std::optional<std::filesystem::path> folder);

// The folder of the running executable.
std::filesystem::path executableFolder();

} // namespace platform
