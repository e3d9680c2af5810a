#pragma once

#include <filesystem>

// Where the user's Trash lives: the freedesktop Trash of the data folder, <data>/Trash/files
// for the trashed items and <data>/Trash/info for their descriptions. Wherever the engine
// means "the user's Trash folder" (the Trash category, the cleaning roots of the safety
// policy, removal of trashed entries) it asks here, so all of them agree.
namespace platform {

// DesktopLocations::forHome(home).dataHome(): $XDG_DATA_HOME when it holds an acceptable
// absolute path and `home` is the current user's home folder
// (the variable describes that user's session, not a fixture or another user's home);
// otherwise home/.local/share. Standardized.
std::filesystem::path dataHomeDirectory(const std::filesystem::path& home);

// <data home>/Trash/files
std::filesystem::path trashFilesDirectory(const std::filesystem::path& home);
// <data home>/Trash/info
std::filesystem::path trashInfoDirectory(const std::filesystem::path& home);
// The description of the trashed entry `name` (a direct child of the files folder):
// <data home>/Trash/info/<name>.trashinfo
std::filesystem::path trashInfoFile(const std::filesystem::path& home, const std::filesystem::path& name);

// True when `realPath`, a path with its links resolved (a pinned item's path), is already in a
// Trash: the Trash of `home` (<data home>/Trash, itself taken with its links resolved) or
// anything in it, or something inside another file system's Trash of this user
// ($topdir/.Trash/$uid, $topdir/.Trash-$uid, where $topdir is the top of a mount; the same
// names deeper down are ordinary folders). Trashing such an item again would only rename it
// within the Trash and lose its description.
bool liesInTrash(const std::filesystem::path& realPath, const std::filesystem::path& home);

} // namespace platform
