#pragma once

#include "common/FileScanner.h"
#include "models/CleanCategory.h"
#include "models/CleanableItem.h"
#include "platform/TrashAction.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class CancellationToken;
class SafetyGuard;

namespace platform {
class DesktopLocations;
}

// How the cleaning scans find a category's items: where they lie and how one is listed.

// The folder whose children a cleaning category lists, from the desktop's locations table: the
// cache home, the session logs (<data home>/xorg), the Trash's files folder and the XDG
// Downloads folder for the storage categories; the Swift package and Homebrew caches in the
// cache home and Gradle's caches for the developer tools. Nothing for every other category,
// dockerData included (measured, never listed).
std::optional<std::filesystem::path> categoryFolder(CleanCategoryID category, const platform::DesktopLocations& locations);

// An item of `category` for `url`: its name, `sizeBytes`, the dates and kind of `metadata`, and
// the category's safety and default selection.
CleanableItem cleanableItem(const CleanCategory& category, const std::filesystem::path& url,
                            const FileScanner::Metadata& metadata, qint64 sizeBytes);

// Whether an item of `category` is held to the entry its scan saw (CleanableItem::scannedAs):
// the Trash's and the Downloads folder's entries, large files, and the files (not the folders)
// of the developer tools' caches. Folders of caches are removed as they are.
bool holdsScannedIdentity(CleanCategoryID category, bool isDirectory);

// The display session's error logs in the home folder (~/.xsession-errors and its ".old") as
// items of `category`, where they are regular files the policy allows: what the user logs hold
// besides their folder's children. The clean's listing and the system-data analysis both take
// them from here, so the two count the same files.
std::vector<CleanableItem> sessionLogItems(const SafetyGuard& safety, const CleanCategory& category,
                                           const platform::DesktopLocations& locations);

// Told after each listed child how many children have been looked at so far, of how many.
using ChildListed = std::function<void(std::size_t done, std::size_t count, const std::filesystem::path& child)>;

// One item per direct child of `folder` that `safety` allows under the cleaning scope, hidden
// ones included, in listing order: a folder's size is walked, a file's comes from the listing;
// the entry as listed is kept where holdsScannedIdentity says so.
// Nothing for a missing or unreadable folder; what was listed so far once `cancel` trips.
std::vector<CleanableItem> listChildItems(const SafetyGuard& safety, const CleanCategory& category,
                                          const std::filesystem::path& folder, const CancellationToken& cancel,
                                          const ChildListed& listed = {});

// The line a Trash entry's row shows under its name: where it was and when it was trashed
// ("From /home/ann/.cache/pip · deleted Mar 3, 2026"); nothing without a description.
std::optional<QString> trashOrigin(const std::optional<platform::TrashInfo>& info);

// A cleaning category's items as its scan lists them, in listing order: the direct children of
// its folder, the Downloads folder's files of at least `downloadsThreshold` bytes anywhere
// below, the session's logs in the home folder beside the user logs, each Trash entry with its
// description's bytes. Nothing for a category without a folder. The estimates that promise
// what a clean will take read this too, so the figure and the clean's list cannot disagree.
std::vector<CleanableItem> listCategoryItems(const SafetyGuard& safety, const CleanCategory& category,
                                             qint64 downloadsThreshold, const CancellationToken& cancel);
