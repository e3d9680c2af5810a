#pragma once

#include "platform/RemovalError.h"

#include <filesystem>
#include <optional>

// Deletes a file or folder for good without ever following a symbolic link at or below it.
// Promises:
// - the item and everything below it are reached through directory descriptors (openat with
//   O_NOFOLLOW | O_DIRECTORY, unlinkat), never through paths, so a folder swapped for a link
//   while the tree is taken apart, or a link inside the tree, removes that link and nothing it
//   points at; the folders above the item are the kernel's to resolve, as the safety policy
//   resolved them;
// - a symbolic link is removed as a link, whether or not its target exists;
// - a folder where a mount begins (another file system, or a folder bound there from elsewhere,
//   even of the same file system; platform/MountBoundary.h) is never entered, the item itself
//   included, so a mount inside a confirmed folder is never emptied; the removal then fails
//   with EXDEV;
// - paths longer than PATH_MAX and names that are not UTF-8 are no obstacle;
// - everything that can be removed is removed; the first failure is reported and the item
//   then counts as not removed, even when part of a folder is already gone.
namespace platform {

class PinnedItem;

// Nothing when `path` is gone afterwards, else the first failure.
std::optional<RemovalError> removePermanently(const std::filesystem::path& path);

// The same for `name` (one component) inside the open folder `parentFd`.
std::optional<RemovalError> removePermanentlyAt(int parentFd, const char* name);

// The same for an item held by its open folder (platform/PinnedItem.h).
std::optional<RemovalError> removePermanently(const PinnedItem& item);

} // namespace platform
