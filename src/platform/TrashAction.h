#pragma once

#include "platform/RemovalError.h"

#include <QDateTime>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// After entries of the home Trash of `home` have been removed from it, by deletion or by being
// trashed anew: removes each one's description, info/<name>.trashinfo, which would otherwise
// describe nothing, at once, and its line in the Trash's folder-size cache (directorysizes),
// which would go on claiming its size, with the other removed entries' lines in one rewrite when
// the batch ends (`finish`, else destruction).
// Emptying thousands of folders so reads, rewrites and syncs the cache once, not once a folder;
// a batch that ends early still drops the lines of every entry it did remove, and only those.
class TrashEntryForgetter {
public:
    explicit TrashEntryForgetter(const std::filesystem::path& home);
    ~TrashEntryForgetter();
    TrashEntryForgetter(const TrashEntryForgetter&) = delete;
    TrashEntryForgetter& operator=(const TrashEntryForgetter&) = delete;

    // After `removedItem` has left the Trash: removes its description and notes its cache line;
    // gives the bytes the description freed. Does nothing for items elsewhere.
    std::int64_t forget(const std::filesystem::path& removedItem);
    // Whether an entry of the home Trash has been forgotten.
    bool tookFromTrash() const { return m_tookFromTrash; }
    // Rewrites the cache without the noted lines: once, atomically, its permission bits kept; not
    // at all when none of them is there. Later calls do nothing until more entries are noted.
    void finish();

private:
    std::filesystem::path m_files;  // <trash>/files
    std::filesystem::path m_info;   // <trash>/info
    std::vector<std::string> m_names;
    bool m_tookFromTrash = false;
};

// The allocated size of the description of `item`, an entry of the home Trash of `home`; 0 for
// an item elsewhere or without one.
std::int64_t trashInfoSize(const std::filesystem::path& item, const std::filesystem::path& home);

// What a Trash entry's description says: where the item was and when it went to the Trash.
// Either may be absent when the description lacks it or spells it wrongly.
struct TrashInfo {
    std::optional<std::filesystem::path> originalPath;
    std::optional<QDateTime> deletionDate;   // local time, as the description records it

    friend bool operator==(const TrashInfo&, const TrashInfo&) = default;
};

// Reads the text of a description: its "Path" percent-decoded (raw bytes kept), a relative
// one taken from `topDirectory` (the folder the Trash lies in: the data home for the home
// Trash, a mount's top for the others); its "DeletionDate" (YYYY-MM-DDThh:mm:ss).
TrashInfo parseTrashInfo(std::string_view text, const std::filesystem::path& topDirectory);

// The description of `item`, an entry of the home Trash of `home`; nothing for an item
// elsewhere or without a readable one.
std::optional<TrashInfo> readTrashInfo(const std::filesystem::path& item, const std::filesystem::path& home);

// Removes the descriptions in the home Trash of `home` that describe nothing (no entry of that
// name in files/) and were last written before `before`, so a move into the Trash under way
// (its description is written first) keeps its own. Gives the bytes freed.
std::int64_t forgetOrphanTrashInfos(const std::filesystem::path& home, const QDateTime& before);

// The file-URL encoding the description uses for the original path: every byte outside
// A-Z a-z 0-9 - . _ ~ / as %XX.
std::string percentEncodedPath(const std::string& path);

} // namespace platform
