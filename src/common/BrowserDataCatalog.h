#pragma once

#include "models/BrowserDataKind.h"
#include "models/BrowserKind.h"

#include <filesystem>
#include <vector>

// The one place that says where each browser keeps each kind of data in a home folder. Pure:
// it keeps nothing between calls and lists profile folders afresh on every call. Entries are
// listed whether or not they exist; only profile folders are looked for on disk. Safe from any
// thread.
namespace BrowserDataCatalog {

// The files and folders of `kind` for `browser` under `home`, in a fixed order: fixed entries
// are `home` joined with their relative path; per-profile entries follow the profiles in
// listing order; a database entry is followed by its "-wal" and "-shm" companions.
std::vector<std::filesystem::path> paths(BrowserKind browser, BrowserDataKind kind,
                                         const std::filesystem::path& home);

// The Chromium profile folders in `home`/`parent`: non-hidden folders (not links to folders)
// named exactly "Default" or beginning with "Profile ", in listing order. Empty when the
// folder cannot be listed.
std::vector<std::filesystem::path> chromiumProfiles(const std::filesystem::path& parent,
                                                    const std::filesystem::path& home);

} // namespace BrowserDataCatalog
