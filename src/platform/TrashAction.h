#pragma once

#include "platform/RemovalError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Moves items into the freedesktop Trash, so a person can restore them from their file manager:
// the item is renamed into <trash>/files under a free name, and <trash>/info/<name>.trashinfo
// records where it came from and when.
// Promises:
// - the item itself is moved, never what it points at: a symbolic link (dangling or not) goes
//   to the Trash as a link, a folder with links inside goes with the links untouched;
// - names are raw bytes: a name that is not UTF-8 is moved and recorded (percent-encoded) as it
//   is, and a name too long for its description file is shortened in the Trash only;
// - items on the home folder's file system go to the home Trash (<data home>/Trash, created
//   when missing); items on another file system go to that file system's own Trash
//   ($topdir/.Trash/$uid, else $topdir/.Trash-$uid); nothing is ever copied across;
// - every failure (no room for the description, a read-only folder, no free name) ends the
//   move with its errno and leaves the item where it was; nothing is logged.
namespace platform {

class PinnedItem;

// The current user's home Trash: <data home>/Trash (platform/TrashFolder.h).
std::filesystem::path homeTrashDirectory();

// Moves `path` to the Trash. Nothing on success, else why not.
std::optional<RemovalError> moveToTrash(const std::filesystem::path& path);

// The same with `homeTrash` standing for the home Trash (tests).
std::optional<RemovalError> moveToTrash(const std::filesystem::path& path,
                                        const std::filesystem::path& homeTrash);

// Moves the item held by its open folder: renamed from that very folder, whatever its path spells
// by now, and recorded under the folder's real path. An item where a mount begins is refused
// (EBUSY); an item on another mount than the home Trash (a bind mount of the same file system
// included) goes to that mount's own Trash.
std::optional<RemovalError> moveToTrash(const PinnedItem& item);
std::optional<RemovalError> moveToTrash(const PinnedItem& item, const std::filesystem::path& homeTrash);

// After an entry of the home Trash of `home` has been removed from it, by deletion or by being
// trashed anew: removes its description, info/<name>.trashinfo, which would otherwise describe
// nothing, and gives the bytes that freed (0 when there was none). Does nothing for items
// elsewhere.
std::int64_t forgetTrashInfo(const std::filesystem::path& removedItem, const std::filesystem::path& home);

// The allocated size of the description of `item`, an entry of the home Trash of `home`; 0 for
// an item elsewhere or without one.
std::int64_t trashInfoSize(const std::filesystem::path& item, const std::filesystem::path& home);

// The file-URL encoding the description uses for the original path: every byte outside
// A-Z a-z 0-9 - . _ ~ / as %XX.
std::string percentEncodedPath(const std::string& path);

} // namespace platform
