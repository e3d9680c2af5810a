#pragma once

#include "models/BrowserDataKind.h"
#include "models/BrowserKind.h"

#include <filesystem>
#include <vector>

namespace platform {
class DesktopLocations;
}

// The one place that says where each browser keeps each kind of data in a home folder, on the
// folders of the desktop's locations table (platform::DesktopLocations). Pure: it keeps nothing
// between calls and lists profile folders afresh on every call. Entries are listed whether or
// not they exist; only profile folders are looked for on disk. Safe from any thread.
//
// Each browser may be installed natively (each release channel a form of its own), as a Flatpak
// or as a Snap; the entries of every form are listed in the table's form order
// (platform::DesktopLocations). The desktop browser without a Linux build has no entries at all.
//
//   kind       Chrome / Chromium / Edge (per profile: "Default", "Profile N")   Firefox (per profile)
//   cache      each form's cache folder, once; then per profile                  each form's cache folder, once
//              "Service Worker/CacheStorage", "Service Worker/ScriptCache",
//              "GPUCache", "DawnCache", "GrShaderCache"; then beside the
//              profiles "ShaderCache", "GrShaderCache" (each name over every form)
//   cookies    "Cookies"+, then "Network/Cookies"+                               "cookies.sqlite"+
//   history    "History"+                                                        none
//   session    Chrome, Chromium: "Sessions", "Current Session", "Current Tabs";  "sessionstore-backups"
//              Edge: "Sessions"
//   downloads  none                                                              none
//   loginData  "Login Data"+                                                      none
//
// "+" marks a database followed by its "-wal" and "-shm" companions. The Chrome family makes one
// pass over all profiles (of every form, in form order) per name; Firefox walks profile by
// profile, form by form.
namespace BrowserDataCatalog {

// The files and folders of `kind` for `browser` on the folders of `locations`, in the order
// above: per-profile entries follow the profiles in listing order.
std::vector<std::filesystem::path> paths(BrowserKind browser, BrowserDataKind kind,
                                         const platform::DesktopLocations& locations);
// The same on the locations table of `home` (platform::DesktopLocations::forHome).
std::vector<std::filesystem::path> paths(BrowserKind browser, BrowserDataKind kind,
                                         const std::filesystem::path& home);

// The Chromium profile folders in `folder` (a browser's profile parent): non-hidden folders
// (not links to folders) named exactly "Default" or beginning with "Profile ", in listing
// order. Empty when the folder cannot be listed.
std::vector<std::filesystem::path> chromiumProfiles(const std::filesystem::path& folder);

// The Firefox profile folders of `folder` (one form's profile parent) for the home folder `home`:
// the [Profile…] groups of its profiles.ini, in file order, Path read relative to `folder` when
// IsRelative=1 and absolute otherwise; each kept when it is a folder (not a link) lying inside
// `home` or `folder`. Without a readable profiles.ini, its non-hidden child folders in listing
// order, Firefox's "Crash Reports" and "Pending Pings" excepted.
std::vector<std::filesystem::path> firefoxProfiles(const std::filesystem::path& folder,
                                                   const std::filesystem::path& home);

} // namespace BrowserDataCatalog
