#pragma once

#include "models/CleanCategoryID.h"

#include <filesystem>
#include <optional>

namespace platform {
class DesktopLocations;
}

// The folder whose children a cleaning category lists, from the desktop's locations table: the
// cache home, the session logs (<data home>/xorg), the Trash's files folder and the XDG
// Downloads folder for the storage categories; the Swift package and Homebrew caches in the
// cache home and Gradle's caches for the developer tools. Nothing for every other category,
// dockerData included (measured, never listed).
std::optional<std::filesystem::path> categoryFolder(CleanCategoryID category, const platform::DesktopLocations& locations);
