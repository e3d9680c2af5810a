#pragma once

#include "services/BrowserCleaning.h"

#include <filesystem>
#include <span>

// Tells which browsers have data in the home folder and what each holds of each kind of data,
// with sizes. It finds nothing by itself: the browser-data catalogue (BrowserDataCatalog) names
// the candidates, and the service keeps those that exist and measures them, so the removal
// engine's browser-data scope accepts exactly what it returns.
//
// Works from the home folder as the system reports it (not standardized). Holds nothing but
// that folder, so calls may overlap each other and removals; it only reads the disk. Nothing is
// reported as an error: what cannot be read is left out or measures what could be read.
class BrowserCleanerService final : public BrowserCleaning {
public:
    explicit BrowserCleanerService(std::filesystem::path home);

    const std::filesystem::path& home() const { return m_home; }

    // Runs detectInstalled on the shared worker pool.
    QFuture<std::vector<BrowserKind>> installedBrowsers() override;
    // Runs collectItems on the shared worker pool.
    QFuture<std::vector<BrowserDataItem>> dataItems(std::vector<BrowserKind> browsers, CancellationTokenPtr cancel) override;

    // chrome, chromium, edge and firefox, in this order, each when one of its profile folders
    // (a native channel, Flatpak or Snap form, platform::DesktopLocations) is a folder, links
    // followed. The desktop browser that has no Linux build is never listed.
    static std::vector<BrowserKind> detectInstalled(const std::filesystem::path& home);

    // One item per browser (in the given order) and kind (in BrowserDataKind order) whose
    // catalogue entries exist, links followed, so a dangling link is neither kept nor counted.
    // The item lists the existing entries in catalogue order and the sum of their allocated
    // sizes (links never followed while measuring); only caches start selected. Once `cancel`
    // trips, the entry being measured keeps the sum reached so far, its item is still added,
    // and nothing further is examined.
    static std::vector<BrowserDataItem> collectItems(std::span<const BrowserKind> browsers,
                                                     const std::filesystem::path& home, const CancellationToken& cancel);

private:
    std::filesystem::path m_home;
};
